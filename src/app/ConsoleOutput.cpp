/*
 * Holds each line back until the next one arrives or a flush, so a rewritten last line prints only
 * its final text, and draws the gauge as a carriage-return bar that is wiped before any line
 * prints.
 */
#include "app/ConsoleOutput.h"

#include "platform/Windows1252.h"

namespace ostv {

namespace {
constexpr int kBarWidth = 40;
}

void ConsoleOutput::LineAdded(const std::string& text)
{
    Flush();
    pending_ = text;
}

void ConsoleOutput::Flush()
{
    ClearBar();
    if (!pending_)
        return;
    if (!linesClosed_) {
        std::fputs(Cp1252ToUtf8(*pending_).c_str(), lines_);
        std::fputc('\n', lines_);
        // Once a write fails, no further lines are written, but held text is still dropped.
        linesClosed_ = std::fflush(lines_) != 0;
    }
    pending_.reset();
}

void ConsoleOutput::GaugeChanged(int, int, int, int percent)
{
    if (!drawBar_)
        return;
    // For 55%, 55 * 40 / 100 gives 22 '#' and 18 spaces.
    const int filled = percent * kBarWidth / 100;
    std::fprintf(bar_, "\r[%s%s] %3d%%", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                 std::string(static_cast<std::size_t>(kBarWidth - filled), ' ').c_str(), percent);
    std::fflush(bar_);
    barShown_ = true;
}

void ConsoleOutput::ClearBar()
{
    if (!barShown_)
        return;
    // kBarWidth + 8 spaces cover the 46 columns a bar takes (brackets, space, three digits, '%'),
    // then the cursor returns to the line start.
    std::fprintf(bar_, "\r%*s\r", kBarWidth + 8, "");
    std::fflush(bar_);
    barShown_ = false;
}

}  // namespace ostv
