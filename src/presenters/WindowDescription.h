#pragma once
// One window described once, without a toolkit: its name, title, client size and controls,
// each with its object name, kind, place, caption, tab order and access key. Every front end
// builds its widgets from the description, so geometry, captions and the keyboard order live
// here only; what a front end adds is how a widget draws and what it forwards.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "presenters/Placement.h"

namespace ostv {

class TextSource;

enum class ControlKind {
    Label,
    Edit,
    PasswordEdit,  // shows '*' for each character
    ComboBox,      // editable, with a drop-down list
    CheckBox,
    PushButton,
    GroupBox,      // a captioned border; its controls lie inside it
    Panel,         // a raised face of one colour holding controls
    Grid,          // a list of rows, one column shown
    Memo,          // read-only lines of text with a vertical scroll bar
    Gauge,
    Image,
};

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    bool operator==(const Colour&) const = default;
};

// A text the window shows: a language pack item's text after `prefix`, or `text` (the text
// stored with the form) for a fixed text or before the language pack has been read.
struct Caption {
    std::string item{};  // empty: the text is fixed
    std::string text{};
    std::string prefix{};

    bool FromLanguagePack() const { return !item.empty(); }
};

// The caption's text: the language pack's for an item, else the stored text.
std::string CaptionText(const Caption& caption, const TextSource& texts);

enum class Frame {
    Dialog,  // a fixed border with only the system menu icon
    Bare,    // a fixed border with no title-bar icons: only its own buttons close it
    Main,    // the main window, owned by no other: a fixed border, the system menu and close box
};

// How a control's size follows its caption once the language pack's text is in.
enum class Sizing {
    AsPlaced,        // keeps its described size
    ToCaption,       // takes the caption's width and height at its place (a label)
    WidenToCaption,  // grows to the width its caption needs, never narrower than described
};

struct ControlDescription {
    std::string name{};  // the object name tests and screenshots find it by
    ControlKind kind = ControlKind::Label;
    Placement place{};      // within its parent
    std::string parent{};   // a group box or panel of the same window; empty: the window itself
    Caption caption{};      // the stored text holds no access key mark
    int tabOrder = -1;    // place in the keyboard order from 0; -1: not a tab stop
    char accessKey = 0;   // the letter of the stored caption that Alt selects; 0: none
    Caption hint{};         // shown when the pointer rests on the control; empty: none
    std::optional<Colour> background{};
    std::optional<Colour> foreground{};
    bool enabled = true;  // as the window is created
    bool scrollBar = false;  // a memo's vertical scroll bar, in a sunken frame
    Sizing sizing = Sizing::AsPlaced;

    bool TabStop() const { return tabOrder >= 0; }
};

struct WindowDescription {
    std::string name{};  // "Form3": the object name; the window class is "TForm3"
    Caption title{};
    int clientWidth = 0;
    int clientHeight = 0;
    Frame frame = Frame::Dialog;
    std::optional<Colour> background{};
    std::vector<ControlDescription> controls{};  // parents before their controls, back to front
    // Push buttons of equal design size side by side, left to right: a longer caption widens
    // its button and the row grows to the left, as far as `rowLeftmost` (ButtonRow.h).
    std::vector<std::string> buttonRow{};
    int rowLeftmost = 0;

    std::string WindowClass() const { return "T" + name; }
    // Throws std::out_of_range for a name the window does not have.
    const ControlDescription& Control(std::string_view controlName) const;
    // The tab stops in keyboard order.
    std::vector<const ControlDescription*> TabOrder() const;
};

// The stored caption with its access key marked by '&' ("Re&pair"), as the toolkits show it;
// a literal '&' is doubled.
std::string MarkedCaption(const ControlDescription& control);

}  // namespace ostv
