/*
 * Describes the repair dialog once for every front end: a group box holding the CD path field, a
 * scrolling message box, and the Repair and OK buttons along the bottom edge.
 */
#include "presenters/WindowDescriptions.h"

namespace ostv {

// The message box is no tab stop: the keyboard goes from the path to Repair and OK.
const WindowDescription& RepairDialogDescription()
{
    using enum ControlKind;
    // Built on the first call and returned by reference after that, so every caller shares one
    // description; GroupBox1 comes before Edit1 because Edit1's place {8, 16} is measured inside
    // it, and the tab orders 0, 1, 2 run path, Repair, OK.
    static const WindowDescription repair{
        .name = "Form4",
        .title = {.item = "RepairForm_TitleCaption", .text = "Ostrevan - Repair", .prefix = "Ostrevan - "},
        .clientWidth = 516,
        .clientHeight = 198,
        .controls = {
            {.name = "GroupBox1", .kind = GroupBox, .place = {0, 0, 513, 41},
             .caption = {.item = "RepairForm_BoxCaption", .text = "Path to Ultima Online CD"}},
            {.name = "Edit1", .kind = Edit, .place = {8, 16, 497, 21}, .parent = "GroupBox1", .tabOrder = 0},
            {.name = "Memo1", .kind = Memo, .place = {0, 48, 513, 121}, .scrollBar = true},
            {.name = "Button2", .kind = PushButton, .place = {360, 176, 75, 21},
             .caption = {.item = "RepairForm_RepairButtonCaption", .text = "Repair"}, .tabOrder = 1,
             .accessKey = 'R'},
            {.name = "Button3", .kind = PushButton, .place = {440, 176, 75, 21},
             .caption = {.item = "RepairForm_OKButtonCaption", .text = "OK"}, .tabOrder = 2, .accessKey = 'O'},
        },
    };
    return repair;
}

}  // namespace ostv
