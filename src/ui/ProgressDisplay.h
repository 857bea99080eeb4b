#pragma once
// The view of the progress model drawn by the main window's Memo1 and CGauge1.
#include "progress/ProgressView.h"
#include "ui/CGauge.h"
#include "ui/MemoBox.h"

namespace ostv::ui {

class ProgressDisplay final : public ProgressView {
public:
    ProgressDisplay(MemoBox& memo, CGauge& gauge) : memo_(memo), gauge_(gauge) {}

    void LinesCleared() override;
    void LineAdded(const std::string& text) override;
    void LastLineReplaced(const std::string& text) override;
    void GaugeChanged(int minimum, int maximum, int position, int percent) override;

private:
    MemoBox& memo_;
    CGauge& gauge_;
};

}  // namespace ostv::ui
