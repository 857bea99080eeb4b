#include "presenters/WindowDescriptions.h"

namespace ostv {

// The design for no profile: Configuration, About and Exit in the panel's first rows. The
// profile buttons and the rows and size for more profiles come from MainWindowLayout; the
// four colours are replaced from the language pack at the first activation.
const WindowDescription& MainWindowDescription()
{
    using enum ControlKind;
    static const WindowDescription main{
        .name = "Form1",
        .title = {.text = kWindowTitle},
        .clientWidth = 555,
        .clientHeight = 251,
        .frame = Frame::Main,
        .background = Colour{0, 0, 0},
        .controls = {
            {.name = "Panel2", .kind = Panel, .place = {0, 0, 121, 249}, .background = Colour{0xC0, 0xC0, 0xC0}},
            {.name = "Memo1", .kind = Memo, .place = {128, 0, 425, 233}, .tabOrder = 3,
             .background = Colour{0xC0, 0xC0, 0xC0}, .foreground = Colour{0, 0, 0x80}},
            {.name = "CGauge1", .kind = Gauge, .place = {128, 236, 425, 15}},
            {.name = "ConfigurationButton", .kind = PushButton, .place = {3, 2, 115, 19}, .parent = "Panel2",
             .caption = {.item = "ConfigurationCaption", .text = "Configuration"}, .tabOrder = 0},
            {.name = "AboutButton", .kind = PushButton, .place = {3, 23, 115, 19}, .parent = "Panel2",
             .caption = {.item = "AboutCaption", .text = "About"}, .tabOrder = 1},
            {.name = "ExitButton", .kind = PushButton, .place = {3, 44, 115, 19}, .parent = "Panel2",
             .caption = {.item = "ExitCaption", .text = "Exit"}, .tabOrder = 2},
        },
    };
    return main;
}

}  // namespace ostv
