#pragma once
// Advances the gauge one step at a time as the merges do, but calls into it only at the
// steps where its shown percentage changes: the view sees exactly the same redraws, and the
// hundreds of thousands of other steps cost an increment.
#include <cstdint>

#include "progress/Gauge.h"

namespace ostv {

class GaugeSteps {
public:
    // The gauge's range stays as it is until the steps end.
    explicit GaugeSteps(Gauge& gauge) : gauge_(gauge), position_(gauge.Position()), maximum_(gauge.Maximum())
    {
        Plan();
    }
    ~GaugeSteps() { Sync(); }
    GaugeSteps(const GaugeSteps&) = delete;
    GaugeSteps& operator=(const GaugeSteps&) = delete;

    void Advance()
    {
        if (position_ < maximum_ && ++position_ >= next_) {
            gauge_.SetPosition(position_);
            Plan();
        }
    }

    // Brings the gauge's position up to date.
    void Sync()
    {
        if (gauge_.Position() != position_)
            gauge_.SetPosition(position_);
    }

private:
    // The first position whose percentage, (position - minimum) * 100 / range rounded down,
    // is above the one shown now.
    void Plan()
    {
        const std::int64_t minimum = gauge_.Minimum();
        const std::int64_t range = std::int64_t{gauge_.Maximum()} - minimum;
        if (range <= 0) {
            next_ = gauge_.Maximum();
            return;
        }
        const std::int64_t percent = (position_ - minimum) * 100 / range;
        next_ = minimum + ((percent + 1) * range + 99) / 100;
    }

    Gauge& gauge_;
    std::int64_t position_;
    std::int64_t maximum_;
    std::int64_t next_ = 0;
};

}  // namespace ostv
