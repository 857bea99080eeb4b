/*
 * Keeps minimum, position and maximum consistent and calls the view on each setter's redraw, or
 * when an advance changes the whole percentage shown.
 */
#include "progress/Gauge.h"

#include <algorithm>

namespace ostv {

int Gauge::Compute() const
{
    if (maximum_ == minimum_)
        return 0;
    // The values are 64-bit, so neither the difference nor the times-100 product can overflow int.
    // For example, range 0..1000 at position 505 gives 50500 / 1000 = 50.
    const std::int64_t done = static_cast<std::int64_t>(position_) - minimum_;
    const std::int64_t range = static_cast<std::int64_t>(maximum_) - minimum_;
    return static_cast<int>(done * 100 / range);
}

void Gauge::Redraw()
{
    percent_ = Compute();
    if (view_)
        view_->GaugeChanged(minimum_, maximum_, position_, percent_);
}

void Gauge::SetMinimum(int value)
{
    minimum_ = value;
    // A minimum above the maximum pulls the maximum up to it, and the position is then clamped
    // back into the new range.
    maximum_ = std::max(maximum_, minimum_);
    position_ = std::clamp(position_, minimum_, maximum_);
    Redraw();
}

void Gauge::SetMaximum(int value)
{
    maximum_ = value;
    minimum_ = std::min(minimum_, maximum_);
    position_ = std::clamp(position_, minimum_, maximum_);
    Redraw();
}

void Gauge::SetRange(int minimum, int maximum, int position)
{
    minimum_ = minimum;
    maximum_ = std::max(maximum, minimum_);
    position_ = std::clamp(position, minimum_, maximum_);
    Redraw();
}

void Gauge::SetPosition(int value)
{
    position_ = std::clamp(value, minimum_, maximum_);
    const int percent = Compute();
    if (percent != percent_) {
        percent_ = percent;
        if (view_)
            view_->GaugeChanged(minimum_, maximum_, position_, percent_);
    }
}

}  // namespace ostv
