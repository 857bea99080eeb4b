#include "presenters/WindowDescriptions.h"

namespace ostv {

// The web button's caption is the address the program was built with; both buttons come
// alive only while the dialog is shown.
const WindowDescription& AboutDialogDescription()
{
    using enum ControlKind;
    static const WindowDescription about{
        .name = "Form5",
        .title = {.text = "About..."},
        .clientWidth = 500,
        .clientHeight = 115,
        .frame = Frame::Bare,
        .background = Colour{0, 96, 255},
        .controls = {
            {.name = "Image1", .kind = Image, .place = {0, 0, 500, 80}},
            {.name = "Button1", .kind = PushButton, .place = {0, 80, 500, 18}, .tabOrder = 0, .enabled = false},
            {.name = "Button2", .kind = PushButton, .place = {0, 98, 500, 18}, .caption = {.text = "OK"},
             .tabOrder = 1, .enabled = false},
        },
    };
    return about;
}

}  // namespace ostv
