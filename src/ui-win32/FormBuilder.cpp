// The part of Form that makes a window's controls from its description and reads them back.
#include "ui-win32/Form.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "presenters/ButtonRow.h"
#include "ui-win32/CommonControls.h"
#include "ui-win32/Gauge.h"
#include "ui-win32/Panel.h"

namespace ostv::win32 {

namespace {

// Name of the window property that holds each control's object name as an atom; ObjectName reads
// it back and FindControl searches by it.
constexpr const wchar_t* kObjectNameProperty = L"OstvObjectName";
// Control i of the description gets the id kFirstControlId + i, so the first control is 100 and
// the third is 102.
constexpr int kFirstControlId = 100;

// Dialog, and any value not listed, falls through to a popup with a caption and a system menu.
DWORD FrameStyle(Frame frame)
{
    switch (frame) {
    case Frame::Bare:
        return WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
    case Frame::Main:
        return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    case Frame::Dialog:
        break;
    }
    return WS_POPUP | WS_CAPTION | WS_SYSMENU;
}

COLORREF ToColorRef(Colour c)
{
    return RGB(c.red, c.green, c.blue);
}

struct ControlClass {
    const wchar_t* windowClass;
    DWORD style;
    DWORD exStyle;
};

// Gives the window class, style and extended style for each control kind; a kind not listed gets a
// plain STATIC.
ControlClass ClassOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label: return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::Edit: return {L"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::PasswordEdit: return {L"EDIT", ES_AUTOHSCROLL | ES_PASSWORD, WS_EX_CLIENTEDGE};
    // CBS_SORT makes the list show its entries sorted rather than in the order they were added.
    case ControlKind::ComboBox: return {L"COMBOBOX", CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL, 0};
    case ControlKind::CheckBox: return {L"BUTTON", BS_AUTOCHECKBOX, 0};
    case ControlKind::PushButton: return {L"BUTTON", BS_PUSHBUTTON, 0};
    case ControlKind::GroupBox: return {L"BUTTON", BS_GROUPBOX, 0};
    // The panel's background must not cover the controls it holds.
    case ControlKind::Panel: return {kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    // A grid is an owner-drawn list box with fixed-height rows that keeps its strings and notifies
    // its parent.
    case ControlKind::Grid:
        return {L"LISTBOX",
                LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER, 0};
    case ControlKind::Memo:
        return {L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 0};
    case ControlKind::Gauge: return {kGaugeClass, 0, 0};
    case ControlKind::Image: return {L"STATIC", SS_BITMAP, 0};
    }
    return {L"STATIC", 0, 0};
}

// The room a drop-down list takes below a combo box's field, and the room a check box's box
// takes left of its caption.
constexpr int kDropDownHeight = 200;
constexpr int kCheckBoxRoom = 24;

}  // namespace

// Reads the atom stored under kObjectNameProperty and returns its name. The result is empty when
// the control has no atom or the atom lookup fails.
std::string ObjectName(HWND control)
{
    // The atom is carried in the property's HANDLE value, so it is cast back through ULONG_PTR.
    const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(control, kObjectNameProperty)));
    wchar_t name[64] = L"";
    if (atom == 0 || GetAtomNameW(atom, name, static_cast<int>(std::size(name))) == 0)
        return {};
    return Narrow(name);
}

// Returns the first descendant of `form` whose object name equals `name`, or null when none
// matches. EnumChildWindows also visits children of children, such as the fields on a panel.
HWND FindControl(HWND form, std::string_view name)
{
    struct Search {
        std::string_view name;
        HWND found = nullptr;
    } search{name};
    EnumChildWindows(
        form,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (ObjectName(child) != s->name)
                return TRUE;
            s->found = child;
            // Returning FALSE stops the enumeration at the first match.
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Makes one control per description entry in list order, so controls_[i] always belongs to
// d.controls[i]. It then orders siblings by d.TabOrder() and sends group boxes to the bottom. Only
// a pointer to d is kept, so d must outlive the form.
void Form::Create(const WindowDescription& d, HWND owner)
{
    description_ = &d;
    if (d.background)
        background_ = CreateSolidBrush(ToColorRef(*d.background));
    const std::wstring windowClass = Widen(d.WindowClass());
    Create(windowClass.c_str(), Widen(d.title.text), FrameStyle(d.frame), d.clientWidth, d.clientHeight, owner);

    // Maps each object name to its index in d.controls and is filled as controls are made. A
    // parent must come earlier in the list, or index.at throws std::out_of_range.
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < d.controls.size(); ++i) {
        const ControlDescription& c = d.controls[i];
        HWND parent = hwnd_;
        int left = c.place.left, top = c.place.top;
        if (!c.parent.empty()) {
            const std::size_t p = index.at(c.parent);
            if (d.controls[p].kind == ControlKind::GroupBox) {
                // A group box is no window of its own to the dialog manager: its fields lie on
                // the form over it, so their notifications reach the form.
                RECT box{};
                GetWindowRect(controls_[p], &box);
                // The box's screen rectangle becomes form client coordinates, so the child's place
                // is read relative to the box. For example, a box at (10, 40) and a field at (8,
                // 20) put the field at (18, 60) on the form.
                MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&box), 2);
                left += box.left;
                top += box.top;
            } else {
                // Any other parent, such as a panel, becomes the real parent window, and the place
                // stays relative to it.
                parent = controls_[p];
            }
        }
        // With duplicate names the later entry overwrites the index, so lookups by that name reach
        // the later control.
        index[c.name] = i;
        controls_.push_back(MakeControl(c, parent, left, top, kFirstControlId + static_cast<int>(i)));
    }

    // Each stop is placed just after the previous one in z-order, which the dialog manager follows
    // for Tab. Pairs with different parents are skipped because z-order ranks only siblings.
    const auto stops = d.TabOrder();
    for (std::size_t i = 1; i < stops.size(); ++i) {
        const HWND previous = controls_[index.at(stops[i - 1]->name)];
        const HWND next = controls_[index.at(stops[i]->name)];
        if (GetParent(previous) == GetParent(next))
            SetWindowPos(next, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // Boxes beneath the fields they hold.
    for (std::size_t i = 0; i < d.controls.size(); ++i)
        if (d.controls[i].kind == ControlKind::GroupBox)
            SetWindowPos(controls_[i], HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Creates one control with its kind's style plus flags from the description, tags it with its
// object name, then applies the set-up that belongs to its kind.
HWND Form::MakeControl(const ControlDescription& c, HWND parent, int left, int top, int id)
{
    const ControlClass kind = ClassOf(c.kind);
    if (c.kind == ControlKind::Panel)
        RegisterPanelClass();
    else if (c.kind == ControlKind::Gauge)
        RegisterGaugeClass();
    // WS_CLIPSIBLINGS stops overlapping siblings, such as fields over a group box, from painting
    // over each other.
    const DWORD style = kind.style | WS_CLIPSIBLINGS | (c.TabStop() ? WS_TABSTOP : 0) | (c.enabled ? 0 : WS_DISABLED) |
                        (c.scrollBar ? WS_VSCROLL : 0);
    // A combo box's window height includes its dropped list, so a 21-pixel field becomes a
    // 221-pixel window.
    const int height = c.kind == ControlKind::ComboBox ? c.place.height + kDropDownHeight : c.place.height;
    // A label shows its caption as it stands; SS_NOPREFIX shows any & literally. Other kinds get
    // MarkedCaption's form of the caption.
    const std::wstring text = c.kind == ControlKind::Label ? Widen(c.caption.text) : Widen(MarkedCaption(c));
    const HWND control = AddControl(kind.windowClass, text, style, left, top, c.place.width, height, id,
                                    parent == hwnd_ ? nullptr : parent,
                                    kind.exStyle | (c.scrollBar ? WS_EX_CLIENTEDGE : 0));
    // The name is added to the atom table, and the atom's value is stored as the property's
    // handle.
    SetPropW(control, kObjectNameProperty,
             reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(AddAtomW(Widen(c.name).c_str()))));
    switch (c.kind) {
    case ControlKind::Edit:
        RefuseUnencodable(control);
        break;
    case ControlKind::PasswordEdit:
        RefuseUnencodable(control);
        SendMessageW(control, EM_SETPASSWORDCHAR, L'*', 0);
        break;
    case ControlKind::ComboBox: {
        // The closed box takes the described height; the list drops below it.
        SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), c.place.height - 6);
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        // The combo box's edit part gets the same treatment as an Edit; it is skipped when the
        // combo box info cannot be read.
        if (GetComboBoxInfo(control, &info))
            RefuseUnencodable(info.hwndItem);
        break;
    }
    case ControlKind::Panel:
        // Without a described background, the panel takes the system button-face colour.
        SetPanelColour(control, c.background ? ToColorRef(*c.background) : GetSysColor(COLOR_BTNFACE));
        break;
    default:
        break;
    }
    if (!c.hint.text.empty())
        SetHint(control, c.hint.text);
    return control;
}

// Searches the description linearly, so the first control with that name wins. Throws
// std::logic_error before Create or when no name matches.
HWND Form::Control(std::string_view name) const
{
    if (description_)
        for (std::size_t i = 0; i < description_->controls.size(); ++i)
            if (description_->controls[i].name == name)
                return controls_[i];
    throw std::logic_error("The window has no control " + std::string(name));
}

// Needs Create first, because it dereferences description_. Sets only the texts that come from the
// language pack, resizes controls by their sizing rule, then refits the button row to its new
// captions.
void Form::ApplyCaptions(const TextSource& texts)
{
    const WindowDescription& d = *description_;
    if (d.title.FromLanguagePack())
        SetWindowBytes(hwnd_, CaptionText(d.title, texts));
    for (std::size_t i = 0; i < d.controls.size(); ++i) {
        const ControlDescription& c = d.controls[i];
        const HWND control = controls_[i];
        if (c.hint.FromLanguagePack())
            SetHint(control, CaptionText(c.hint, texts));
        // A caption that is not from the language pack keeps the text set when the control was
        // made.
        if (!c.caption.FromLanguagePack())
            continue;
        SetWindowBytes(control, CaptionText(c.caption, texts));
        if (c.sizing == Sizing::ToCaption) {
            FitLabel(control);
        } else if (c.sizing == Sizing::WidenToCaption) {
            // A check box's caption stands right of its box.
            const int room = c.kind == ControlKind::CheckBox ? kCheckBoxRoom : kCaptionMargin;
            // A control never shrinks here. For example, a check box described 80 pixels wide with
            // a 90-pixel caption gets max(80, 90 + 24) = 114.
            const int width = std::max(c.place.width, static_cast<int>(CaptionSize(control).cx) + room);
            SetWindowPos(control, nullptr, 0, 0, width, c.place.height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }

    // A longer translation widens its button rather than squeezing its caption.
    std::vector<int> needed;
    // Each row button needs its caption width plus kCaptionMargin. Control throws if a row name
    // names no control.
    for (const std::string& name : d.buttonRow)
        needed.push_back(CaptionWidth(Control(name)) + kCaptionMargin);
    const std::vector<Placement> placed = FitButtonRow(d, needed);
    // placed[i] belongs to d.buttonRow[i].
    for (std::size_t i = 0; i < placed.size(); ++i)
        SetWindowPos(Control(d.buttonRow[i]), nullptr, placed[i].left, placed[i].top, placed[i].width,
                     placed[i].height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Creates the tooltip window on first use. Deleting any earlier tool for the control before adding
// it means a repeat call, as ApplyCaptions makes after MakeControl, replaces the hint instead of
// adding a second one.
void Form::SetHint(HWND control, const std::string& text)
{
    if (!hints_)
        hints_ = CreateTooltip(hwnd_);
    std::wstring wide = Widen(text);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    SendMessageW(hints_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = wide.data();
    SendMessageW(hints_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

}  // namespace ostv::win32
