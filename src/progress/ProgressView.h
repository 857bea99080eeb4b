#pragma once
// What the window draws of the message box and the gauge. The models call it only when
// something visible changes, and the view must draw at once: the launch keeps the
// user-interface thread busy, so nothing waits for an idle moment.
#include <string>

namespace ostv {

class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void LinesCleared() = 0;
    virtual void LineAdded(const std::string& text) = 0;
    virtual void LastLineReplaced(const std::string& text) = 0;
    virtual void GaugeChanged(int minimum, int maximum, int position, int percent) = 0;
};

}  // namespace ostv
