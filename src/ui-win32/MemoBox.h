#pragma once
// A read-only multi-line edit as the message box: lines added, the last one replaced, all
// cleared, each drawn at once and scrolled to the newest line.
#include <string>

#include "progress/ProgressView.h"
#include "ui-win32/Text.h"

namespace ostv::win32 {

class MemoBox {
public:
    explicit MemoBox(HWND edit = nullptr);
    void Attach(HWND edit);
    HWND Handle() const { return edit_; }

    void Clear();
    void AddLine(const std::string& text);
    void ReplaceLastLine(const std::string& text);

private:
    void ShowNow();

    HWND edit_ = nullptr;
    bool hasLine_ = false;
    int lastLineStart_ = 0;  // in UTF-16 units, where the last line begins
};

// The message box and, where the window has one, the gauge as the models' view.
class ProgressDisplay final : public ProgressView {
public:
    ProgressDisplay(MemoBox& memo, HWND gauge) : memo_(memo), gauge_(gauge) {}
    void LinesCleared() override { memo_.Clear(); }
    void LineAdded(const std::string& text) override { memo_.AddLine(text); }
    void LastLineReplaced(const std::string& text) override { memo_.ReplaceLastLine(text); }
    void GaugeChanged(int minimum, int maximum, int position, int percent) override;

private:
    MemoBox& memo_;
    HWND gauge_;
};

}  // namespace ostv::win32
