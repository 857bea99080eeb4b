/*
 * Draws the progress model's messages in the message box, each converted with FromAnsi, and passes
 * its gauge values to the gauge unchanged.
 */
#include "ui/ProgressDisplay.h"

#include "ui/Codec.h"

namespace ostv::ui {

void ProgressDisplay::LinesCleared()
{
    memo_.ClearNow();
}

void ProgressDisplay::LineAdded(const std::string& text)
{
    memo_.AddLine(FromAnsi(text));
}

void ProgressDisplay::LastLineReplaced(const std::string& text)
{
    memo_.ReplaceLastLine(FromAnsi(text));
}

void ProgressDisplay::GaugeChanged(int minimum, int maximum, int position, int percent)
{
    gauge_.Show(minimum, maximum, position, percent);
}

}  // namespace ostv::ui
