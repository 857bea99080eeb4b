#pragma once
// The message box and gauge of a launch without a window: every line goes to standard
// output in UTF-8 once it is final (a line the launch rewrites, such as a map part's, is
// printed as it ends up), and while standard error is a terminal the gauge is a one-line
// bar there. Output that can no longer be written (a reader that went away) ends the
// printing, never the launch.
#include <cstdio>
#include <optional>
#include <string>

#include "progress/ProgressView.h"

namespace ostv {

class ConsoleOutput final : public ProgressView {
public:
    ConsoleOutput(std::FILE* lines, std::FILE* bar, bool drawBar) : lines_(lines), bar_(bar), drawBar_(drawBar) {}
    ~ConsoleOutput() override { Flush(); }

    void LinesCleared() override { Flush(); }
    void LineAdded(const std::string& text) override;
    void LastLineReplaced(const std::string& text) override { pending_ = text; }
    void GaugeChanged(int minimum, int maximum, int position, int percent) override;

    // Prints the line still open and takes the bar away.
    void Flush();

private:
    void ClearBar();

    std::FILE* lines_;
    std::FILE* bar_;
    bool drawBar_;
    bool barShown_ = false;
    bool linesClosed_ = false;
    std::optional<std::string> pending_;
};

}  // namespace ostv
