// The windows' descriptions: what both front ends build from must make sense on its own, since
// a fault here shows in both at once.
#include <gtest/gtest.h>

#include <set>

#include "TestSupport.h"
#include "presenters/WindowDescriptions.h"

namespace ostv {
namespace {

TEST(WindowDescription, AccessKeyIsMarkedAtItsFirstLetterAndAmpersandsDoubled)
{
    struct Case {
        const char* text;
        char key;
        const char* marked;
    };
    for (const Case c : {Case{"Repair", 'p', "Re&pair"}, Case{"Connection", 'e', "Conn&ection"},
                         Case{"OK", 'o', "&OK"}, Case{"...", 0, "..."}, Case{"R&D", 'd', "R&&&D"},
                         Case{"Shard", 'x', "Shard"}}) {
        ControlDescription control{.name = "Button1", .kind = ControlKind::PushButton,
                                   .caption = {.text = c.text}, .accessKey = c.key};
        EXPECT_EQ(MarkedCaption(control), c.marked) << c.text;
    }
}

TEST(WindowDescription, CaptionsComeFromTheLanguagePackAfterTheirPrefix)
{
    const test::NameTexts texts;
    EXPECT_EQ(CaptionText({.item = "RepairForm_TitleCaption", .text = "Ostrevan - Repair", .prefix = "Ostrevan - "},
                          texts),
              "Ostrevan - RepairForm_TitleCaption");
    EXPECT_EQ(CaptionText({.text = "About..."}, texts), "About...");
}

// Names unique, parents before the controls they hold and of a kind that holds, every
// control inside its parent, the tab stops numbered 0, 1, 2... and every access key a
// letter of its caption.
TEST(WindowDescription, EveryWindowIsConsistent)
{
    std::set<std::string> windows;
    for (const WindowDescription* w : AllWindowDescriptions()) {
        SCOPED_TRACE(w->name);
        EXPECT_TRUE(windows.insert(w->name).second) << "window name twice";
        EXPECT_GT(w->clientWidth, 0);
        EXPECT_GT(w->clientHeight, 0);
        std::set<std::string> seen;
        for (const ControlDescription& c : w->controls) {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(seen.insert(c.name).second) << "control name twice";
            Placement room{0, 0, w->clientWidth, w->clientHeight};
            if (!c.parent.empty()) {
                ASSERT_TRUE(seen.count(c.parent)) << "parent after its control";
                const ControlDescription& parent = w->Control(c.parent);
                EXPECT_TRUE(parent.kind == ControlKind::GroupBox || parent.kind == ControlKind::Panel);
                room = {0, 0, parent.place.width, parent.place.height};
            }
            // Within its parent; the about dialog's OK hangs one pixel below the window, as designed.
            EXPECT_GE(c.place.left, room.left);
            EXPECT_GE(c.place.top, room.top);
            EXPECT_LE(c.place.left + c.place.width, room.width);
            EXPECT_LE(c.place.Bottom(), room.height + 1);
            if (c.accessKey != 0) {
                EXPECT_NE(MarkedCaption(c).find('&'), std::string::npos) << "access key not in the caption";
            }
        }
        const auto order = w->TabOrder();
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(order[i]->tabOrder, static_cast<int>(i)) << order[i]->name;
    }
}

}  // namespace
}  // namespace ostv
