// The geometry rules the Qt and the Win32 windows share: the main window that grows with its
// profiles, and the dialog's row of buttons that makes room for longer translations.
#include <gtest/gtest.h>

#include "presenters/ButtonRow.h"
#include "presenters/MainWindowLayout.h"

namespace ostv {
namespace {

// The height stays at 251 up to eight profiles and then grows by 21 per profile: 9 gives 256, 12
// gives 319 (3 × 21 more), and 30 gives 697.
TEST(MainWindowLayout, DesignSizeUpToEightProfilesThenEveryRowInReach)
{
    struct Case {
        int profiles;
        int clientHeight;
    };
    for (const Case c : {Case{0, 251}, Case{8, 251}, Case{9, 256}, Case{12, 319}, Case{30, 697}}) {
        SCOPED_TRACE(c.profiles);
        const MainWindowLayout layout = LayOutMainWindow(c.profiles);
        // Panel and memo grow by the extra height and the gauge moves down by it; width never
        // changes.
        const int grown = c.clientHeight - 251;
        EXPECT_EQ(layout.clientWidth, 555);
        EXPECT_EQ(layout.clientHeight, c.clientHeight);
        EXPECT_EQ(layout.panel, (Placement{0, 0, 121, 249 + grown}));
        EXPECT_EQ(layout.memo, (Placement{128, 0, 425, 233 + grown}));
        EXPECT_EQ(layout.gauge, (Placement{128, 236 + grown, 425, 15}));
        // For 12 profiles the button in row 14 has its top at 21 × 14 + 2 = 296 and its bottom at
        // 315, inside a panel that ends at 249 + 68 = 317.
        const Placement exit = layout.ButtonInRow(c.profiles + 2);
        EXPECT_EQ(exit, (Placement{3, 21 * (c.profiles + 2) + 2, 115, 19}));
        EXPECT_LE(exit.Bottom(), layout.panel.Bottom());
    }
}

TEST(ButtonRow, LongerCaptionsWidenTheirButtonsTowardsTheLeft)
{
    // The design row: six buttons 65 wide at a 72-pixel pitch from 136, so gaps of 7 and a right
    // end at 496 + 65 = 561.
    std::vector<Placement> design;
    for (int i = 0; i < 6; ++i)
        design.push_back({136 + 72 * i, 264, 65, 21});
    struct Case {
        const char* what;
        int leftmost;
        std::vector<int> needed;
        std::vector<int> lefts;
        std::vector<int> widths;
    };
    // In the third case the 10 extra pixels come from the five gaps, which shrink from 7 to 5. In
    // the fourth they shrink to 3, since 410 pixels of buttons leave 15 for five gaps. In the
    // last, six 90s will not fit in 425, so each button gets 69: 6 × 69 + 5 × 2 = 424, and the
    // spare pixel moves the row to 137.
    const Case cases[] = {
        {"captions that fit keep the design", 136, {40, 30, 50, 65, 45, 20},
         {136, 208, 280, 352, 424, 496}, {65, 65, 65, 65, 65, 65}},
        {"one wider caption moves the row left where there is room", 100, {75, 30, 50, 65, 45, 20},
         {126, 208, 280, 352, 424, 496}, {75, 65, 65, 65, 65, 65}},
        {"else it takes the room from the gaps", 136, {75, 30, 50, 65, 45, 20},
         {136, 216, 286, 356, 426, 496}, {75, 65, 65, 65, 65, 65}},
        {"the gaps close down to two pixels", 136, {70, 30, 70, 72, 68, 20},
         {136, 209, 277, 350, 425, 496}, {70, 65, 70, 72, 68, 65}},
        {"more than the room: the buttons share it", 136, {90, 90, 90, 90, 90, 90},
         {137, 208, 279, 350, 421, 492}, {69, 69, 69, 69, 69, 69}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Placement> row = FitButtonRow(design, c.needed, c.leftmost);
        ASSERT_EQ(row.size(), 6u);
        for (std::size_t i = 0; i < row.size(); ++i) {
            EXPECT_EQ(row[i].left, c.lefts[i]) << i;
            EXPECT_EQ(row[i].width, c.widths[i]) << i;
            EXPECT_EQ(row[i].top, 264);
        }
        // Whatever the captions, the row never passes the design's right end.
        EXPECT_LE(row.back().left + row.back().width, 561);
        // The row never starts left of the leftmost allowed position.
        EXPECT_GE(row.front().left, c.leftmost);
    }
}

}  // namespace
}  // namespace ostv
