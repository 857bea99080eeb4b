/*
 * Describes the proxy dialog as a static table. A group box covers the whole 457x65 client area
 * with the Use Proxy check box in its top corner, and below that runs a line of label, host edit,
 * label, port edit and OK. Only the check box names the box as parent; the labels, edits and
 * button are placed in client coordinates and lie over the box.
 */
#include "presenters/WindowDescriptions.h"

namespace ostv {

// The labels take the width of their caption and the check box as much as its caption needs,
// so a longer translation is not cut.
const WindowDescription& ConnectionDialogDescription()
{
    using enum ControlKind;
    // Built once, on the first call, and shared after that; the tab order runs check box, host,
    // port, OK.
    static const WindowDescription connection{
        .name = "Form3",
        .title = {.item = "ConnectionForm_TitleCaption", .text = "Ostrevan - Connection", .prefix = "Ostrevan - "},
        .clientWidth = 457,
        .clientHeight = 65,
        .controls = {
            {.name = "GroupBox1", .kind = GroupBox, .place = {0, 0, 457, 65},
             .caption = {.item = "ConnectionForm_BoxCaption", .text = "Proxy"}},
            {.name = "CheckBox1", .kind = CheckBox, .place = {8, 16, 97, 17}, .parent = "GroupBox1",
             .caption = {.item = "ConnectionForm_CheckBoxCaption", .text = "Use Proxy"}, .tabOrder = 0,
             .sizing = Sizing::WidenToCaption},
            {.name = "Label1", .kind = Label, .place = {8, 42, 26, 13},
             .caption = {.item = "ConnectionForm_ProxyCaption", .text = "Proxy"}, .sizing = Sizing::ToCaption},
            {.name = "Edit1", .kind = Edit, .place = {40, 38, 257, 21}, .tabOrder = 1},
            {.name = "Label2", .kind = Label, .place = {304, 42, 19, 13},
             .caption = {.item = "ConnectionForm_PortCaption", .text = "Port"}, .sizing = Sizing::ToCaption},
            {.name = "Edit2", .kind = Edit, .place = {328, 38, 41, 21}, .tabOrder = 2},
            {.name = "Button1", .kind = PushButton, .place = {376, 38, 73, 21},
             .caption = {.item = "ConnectionForm_OKButtonCaption", .text = "OK"}, .tabOrder = 3, .accessKey = 'O'},
        },
    };
    return connection;
}

}  // namespace ostv
