#pragma once
// The progress gauge: minimum <= position <= maximum, shown as a whole-number percentage.
// Patchers advance it hundreds of thousands of times; an advance that leaves the shown
// percentage as it was costs no call into the view.
#include <cstdint>

#include "progress/ProgressView.h"

namespace ostv {

class Gauge {
public:
    explicit Gauge(ProgressView* view = nullptr) : view_(view) {}
    void SetView(ProgressView* view) { view_ = view; }

    void SetMinimum(int value);
    void SetMaximum(int value);
    void SetPosition(int value);
    // Minimum, maximum and position at once, as a phase starts: one redraw for the three.
    void SetRange(int minimum, int maximum, int position);
    void Advance()
    {
        if (position_ < maximum_)
            SetPosition(position_ + 1);
    }

    int Minimum() const { return minimum_; }
    int Maximum() const { return maximum_; }
    int Position() const { return position_; }
    int Percent() const { return percent_; }

private:
    int Compute() const;
    void Redraw();

    ProgressView* view_;
    int minimum_ = 0;
    int maximum_ = 100;
    int position_ = 0;
    int percent_ = 0;
};

}  // namespace ostv
