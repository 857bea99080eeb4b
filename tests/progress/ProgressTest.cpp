/*
 * Exercises the progress pieces against test::RecordingView, which records what each one draws.
 * Gauge turns a position between its minimum and maximum into a whole percentage and redraws only
 * when that percentage changes. MessageList keeps the lines shown, and Progress reports through
 * it. ProfileSlots owns one object per numbered slot and finds a slot from an object's address.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "progress/ProfileSlots.h"
#include "progress/Progress.h"

namespace ostv {
namespace {

using test::RecordingView;

TEST(Gauge, PercentIsRoundedDownAndRedrawsOnlyWhenItChanges)
{
    struct Case {
        int maximum;
        int advancesToOnePercent;
    };
    // The percentage is position times 100 divided by the maximum, rounded down. For 393216, 3932
    // advances give 393200/393216, which is still 0, and the 3933rd advance gives 1. For 8182, 81
    // advances give 0 and 82 give 1.
    for (const Case c : {Case{393216, 3933}, Case{8182, 82}}) {
        RecordingView view;
        Gauge g(&view);
        g.SetMinimum(0);
        g.SetMaximum(c.maximum);
        g.SetPosition(0);
        const std::size_t afterSetup = view.gauge.size();
        for (int i = 0; i < c.advancesToOnePercent - 1; ++i)
            g.Advance();
        EXPECT_EQ(g.Percent(), 0) << c.maximum;
        EXPECT_EQ(view.gauge.size(), afterSetup) << "an advance that keeps the percentage draws nothing";
        g.Advance();
        EXPECT_EQ(g.Percent(), 1);
        ASSERT_EQ(view.gauge.size(), afterSetup + 1);
        // At maximum - 1 the quotient is just under 100, so 99 shows until the final advance.
        while (g.Position() < c.maximum - 1)
            g.Advance();
        EXPECT_EQ(g.Percent(), 99) << "100 only at the maximum";
        g.Advance();
        EXPECT_EQ(g.Percent(), 100);
        EXPECT_EQ(view.gauge.size(), afterSetup + 100) << "one redraw per percent";
        g.Advance();
        EXPECT_EQ(g.Position(), c.maximum) << "clamped";
    }
}

TEST(Gauge, RangeChangesRedrawAndClampThePosition)
{
    RecordingView view;
    Gauge g(&view);
    // The position is set before the range, and it is clamped once the maximum falls below it.
    g.SetPosition(80);
    g.SetMinimum(0);
    g.SetMaximum(40);
    EXPECT_EQ(g.Position(), 40);
    g.SetMaximum(40);
    EXPECT_EQ(view.gauge.size(), 4u) << "setting the range always redraws";
    g.SetMaximum(0);
    EXPECT_EQ(g.Percent(), 0) << "minimum equal to maximum shows 0";
    g.SetPosition(-5);
    EXPECT_EQ(g.Position(), 0);
}

TEST(MessageList, ReportReplaceAndClearReachTheView)
{
    RecordingView view;
    MessageList box(&view);
    test::NameTexts texts;
    Gauge gauge;
    const Progress progress{box, gauge, texts};

    progress.Report("Map_StartPatching");
    box.Add("");
    box.ReplaceLast("part 1");
    EXPECT_EQ(box.Lines(), (std::vector<std::string>{"Map_StartPatching", "part 1"}))
        << "replacing an empty last line adds none";
    box.Clear();
    EXPECT_TRUE(box.Lines().empty());
    EXPECT_EQ(view.clears, 1);
    // After Clear, ReplaceLast on an empty list adds the line rather than replacing one, and the
    // view records no replacement for it.
    box.ReplaceLast("first");
    EXPECT_EQ(box.Lines(), std::vector<std::string>{"first"});
    EXPECT_EQ(view.replaced, std::vector<std::string>{"part 1"});
}

TEST(ProfileSlots, FindsTheSlotOfAButton)
{
    ProfileSlots<int> slots;
    int* second = new int(2);
    slots.Put(0, std::make_unique<int>(1));
    slots.Put(29, std::unique_ptr<int>(second));
    EXPECT_EQ(slots.SlotOf(second), 29);
    int stranger = 3;
    EXPECT_FALSE(slots.SlotOf(&stranger).has_value());
    EXPECT_FALSE(slots.SlotOf(nullptr).has_value());
    slots.Empty(29);
    EXPECT_EQ(slots.At(29), nullptr);
    // Slot 29 is accepted, but 30 is refused with std::out_of_range, even when the object is null.
    EXPECT_THROW(slots.Put(30, nullptr), std::out_of_range);
}

}  // namespace
}  // namespace ostv
