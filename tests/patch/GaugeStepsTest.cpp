/*
 * Checks that a gauge stepped through a GaugeSteps redraws its view with the same calls, and ends
 * at the same position, as a gauge stepped by one Advance per step.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "patch/GaugeSteps.h"

namespace ostv {
namespace {

using test::RecordingView;

// Flattens each recorded redraw into a tuple so two views' histories compare with one EXPECT_EQ.
std::vector<std::tuple<int, int, int, int>> Calls(const RecordingView& v)
{
    std::vector<std::tuple<int, int, int, int>> out;
    for (const auto& g : v.gauge)
        out.emplace_back(g.minimum, g.maximum, g.position, g.percent);
    return out;
}

// The merges' steps must reach the view exactly as one Advance per step would.
TEST(GaugeSteps, SameRedrawsAsOneAdvancePerStep)
{
    struct Case {
        int minimum, maximum, start, steps;
    };
    // The cases cover a zero-width range, a start above the minimum, a nonzero minimum and more
    // steps than the range holds, such as 9 steps over 0 to 7.
    const Case cases[] = {{0, 393216, 0, 393216}, {0, 8182, 0, 8182}, {0, 100, 0, 100}, {0, 7, 0, 9},
                          {0, 301, 50, 200},      {5, 12, 5, 7},      {0, 0, 0, 3},     {0, 1, 0, 1}};
    for (const Case& k : cases) {
        RecordingView each, batched;
        Gauge a(&each), b(&batched);
        for (Gauge* g : {&a, &b})
            g->SetRange(k.minimum, k.maximum, k.start);
        for (int i = 0; i < k.steps; ++i)
            a.Advance();
        {
            // The block ends the GaugeSteps before the views are compared.
            GaugeSteps steps(b);
            for (int i = 0; i < k.steps; ++i)
                steps.Advance();
        }
        EXPECT_EQ(Calls(each), Calls(batched)) << k.maximum;
        EXPECT_EQ(a.Position(), b.Position()) << k.maximum;
    }
}

}  // namespace
}  // namespace ostv
