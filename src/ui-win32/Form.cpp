/*
 * Builds top-level windows and their child controls from window descriptions, and runs the message
 * loops that drive them. Create passes the Form pointer through the creation parameters;
 * WindowProc stores it in the window's user data and hands each message to the virtual OnMessage,
 * which sends commands and the close box to the subclass hooks inside Guarded. Create(description)
 * must run before Control or ApplyCaptions, because both read the description and controls_, whose
 * positions match the description's. ShowModal runs its own nested loop until Close is called.
 * Every loop passes its messages through DispatchFormMessage.
 */
#include "ui-win32/Form.h"

#include <commctrl.h>

#include <algorithm>
#include <map>
#include <stdexcept>

#include "launch/ClientDetection.h"
#include "platform/Error.h"
#include "ui-win32/Gauge.h"
#include "ui-win32/Panel.h"

namespace ostv::win32 {

// Made once on first use and shared by every form; never deleted. The negative height asks for a
// character height of 11 pixels.
HFONT FormFont()
{
    static const HFONT font = CreateFontW(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                          DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
    return font;
}

HFONT MemoFont()
{
    static const HFONT font = CreateFontW(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                          VARIABLE_PITCH | FF_SWISS, L"Arial");
    return font;
}

void ShowErrorBox(HWND owner, const std::string& message)
{
    MessageBoxW(owner, Widen(ErrorBoxText(message)).c_str(), Widen(kApplicationTitle).c_str(),
                MB_OK | MB_ICONERROR);
}

void DispatchFormMessage(MSG& msg)
{
    // The controls' own windows hand the keys to the form they sit on.
    const HWND form = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    // A nonzero return means the dialog manager used the message (Tab, arrows, access keys), so it
    // must not be translated or dispatched again.
    if (form && IsDialogMessageW(form, &msg))
        return;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

void PumpWaitingMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // PeekMessage has already taken the quit message off the queue, so it is posted again with
        // its exit code for RunMessageLoop's GetMessage to end on.
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            return;
        }
        DispatchFormMessage(msg);
    }
}

int RunMessageLoop()
{
    MSG msg;
    // GetMessage returns 0 for WM_QUIT and -1 on failure; both end the loop. After a quit, wParam
    // holds the code given to PostQuitMessage.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchFormMessage(msg);
    return static_cast<int>(msg.wParam);
}

namespace {

// Window property holding the atom of a control's described name; no property reads as atom 0.
constexpr const wchar_t* kObjectNameProperty = L"OstvObjectName";
// Each control's id is this plus its index in the description, so the third control (index 2) gets
// 102.
constexpr int kFirstControlId = 100;

// Bare has no system menu and so no close box. Dialog, and any value not listed, falls through to
// a popup with a caption and a close box.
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

// The Grid is an owner-drawn list box, so its owner receives WM_DRAWITEM for each row. CBS_SORT
// keeps combo items sorted whatever order they are added in. An unlisted kind becomes a plain
// static.
ControlClass ClassOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::Label: return {L"STATIC", SS_LEFT | SS_NOPREFIX, 0};
    case ControlKind::Edit: return {L"EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::PasswordEdit: return {L"EDIT", ES_AUTOHSCROLL | ES_PASSWORD, WS_EX_CLIENTEDGE};
    case ControlKind::ComboBox: return {L"COMBOBOX", CBS_DROPDOWN | CBS_SORT | CBS_AUTOHSCROLL | WS_VSCROLL, 0};
    case ControlKind::CheckBox: return {L"BUTTON", BS_AUTOCHECKBOX, 0};
    case ControlKind::PushButton: return {L"BUTTON", BS_PUSHBUTTON, 0};
    case ControlKind::GroupBox: return {L"BUTTON", BS_GROUPBOX, 0};
    // The panel's background must not cover the controls it holds.
    case ControlKind::Panel: return {kPanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case ControlKind::Grid:
        return {L"LISTBOX",
                LBS_NOTIFY | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER, 0};
    case ControlKind::Memo:
        return {L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, WS_EX_CLIENTEDGE};
    case ControlKind::Gauge: return {kGaugeClass, 0, 0};
    case ControlKind::Image: return {L"STATIC", SS_BITMAP, 0};
    }
    return {L"STATIC", 0, 0};
}

// The room a drop-down list takes below a combo box's field.
constexpr int kDropDownHeight = 200;

}  // namespace

std::string ObjectName(HWND control)
{
    // Returns an empty name when the control has no property or the atom cannot be read.
    const auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(GetPropW(control, kObjectNameProperty)));
    wchar_t name[64] = L"";
    if (atom == 0 || GetAtomNameW(atom, name, static_cast<int>(std::size(name))) == 0)
        return {};
    return Narrow(name);
}

HWND FindControl(HWND form, std::string_view name)
{
    struct Search {
        std::string_view name;
        HWND found = nullptr;
    } search{name};
    // EnumChildWindows also visits the children of panels. Returning FALSE stops the walk at the
    // first control of that name.
    EnumChildWindows(
        form,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (ObjectName(child) != s->name)
                return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

Form::~Form()
{
    if (hwnd_) {
        // User data is cleared first so the messages sent during DestroyWindow reach DefWindowProc
        // and not a half-destroyed object.
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    if (background_)
        DeleteObject(background_);
}

void Form::Create(const WindowDescription& d, HWND owner)
{
    description_ = &d;
    // Without a background the class brush (button face) erases the form.
    if (d.background)
        background_ = CreateSolidBrush(ToColorRef(*d.background));
    const std::wstring windowClass = Widen(d.name);
    Create(windowClass.c_str(), Widen(d.title.text), FrameStyle(d.frame), d.clientWidth, d.clientHeight, owner);

    // Maps each control name to its position. A parent must come earlier in the description, or
    // index.at throws std::out_of_range.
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
                // The box's screen rectangle becomes form client coordinates, and the child's
                // place is taken relative to it. For example, a box at (8,40) and a child place of
                // (10,20) give (18,60) on the form.
                MapWindowPoints(HWND_DESKTOP, hwnd_, reinterpret_cast<POINT*>(&box), 2);
                left += box.left;
                top += box.top;
            } else {
                // Inside a panel the place is relative to the panel itself.
                parent = controls_[p];
            }
        }
        index[c.name] = i;
        controls_.push_back(MakeControl(c, parent, left, top, kFirstControlId + static_cast<int>(i)));
    }

    // The dialog manager tabs in Z order, so each stop is moved to just after the one before it.
    // Only siblings can be ordered this way, so a pair under different parents is skipped.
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

HWND Form::MakeControl(const ControlDescription& c, HWND parent, int left, int top, int id)
{
    const ControlClass kind = ClassOf(c.kind);
    // The custom window classes are registered before a control of that kind is created.
    if (c.kind == ControlKind::Panel)
        RegisterPanelClass();
    else if (c.kind == ControlKind::Gauge)
        RegisterGaugeClass();
    const DWORD style = kind.style | WS_CLIPSIBLINGS | (c.TabStop() ? WS_TABSTOP : 0) | (c.enabled ? 0 : WS_DISABLED);
    // The combo window's height includes the dropped list. For example, a described height of 21
    // gives a window of 221.
    const int height = c.kind == ControlKind::ComboBox ? c.place.height + kDropDownHeight : c.place.height;
    const std::wstring text = c.kind == ControlKind::Label ? Widen(c.caption.text) : Widen(MarkedCaption(c));
    const HWND control = AddControl(kind.windowClass, text, style, left, top, c.place.width, height, id,
                                    parent == hwnd_ ? nullptr : parent, kind.exStyle);
    // The name is kept as an atom in a window property, which ObjectName and FindControl read
    // back.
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
        // A drop-down combo's own edit part gets the same input filter as a plain edit.
        if (GetComboBoxInfo(control, &info))
            RefuseUnencodable(info.hwndItem);
        break;
    }
    case ControlKind::Panel:
        SetPanelColour(control, c.background ? ToColorRef(*c.background) : GetSysColor(COLOR_BTNFACE));
        break;
    default:
        break;
    }
    if (!c.hint.text.empty())
        SetHint(control, c.hint.text);
    return control;
}

// Linear search by name. Index i in the description matches controls_[i] because Create pushes
// controls in that order. Throws std::logic_error when there is no description or no such name.
HWND Form::Control(std::string_view name) const
{
    if (description_)
        for (std::size_t i = 0; i < description_->controls.size(); ++i)
            if (description_->controls[i].name == name)
                return controls_[i];
    throw std::logic_error("The window has no control " + std::string(name));
}

void Form::ApplyCaptions(const TextSource& texts)
{
    // Requires Create(description) first. Captions and hints not taken from the language pack keep
    // the text they were created with.
    if (description_->title.FromLanguagePack())
        SetWindowBytes(hwnd_, CaptionText(description_->title, texts));
    for (std::size_t i = 0; i < description_->controls.size(); ++i) {
        const ControlDescription& c = description_->controls[i];
        if (c.caption.FromLanguagePack())
            SetWindowBytes(controls_[i], CaptionText(c.caption, texts));
        if (c.hint.FromLanguagePack())
            SetHint(controls_[i], CaptionText(c.hint, texts));
    }
}

void Form::SetHint(HWND control, const std::string& text)
{
    // One tooltip window per form, made on the first hint and owned by the form.
    if (!hints_)
        hints_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    std::wstring wide = Widen(text);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    // The old tool is removed first, so a new hint replaces the old one instead of adding a
    // second. TTF_IDISHWND makes the control handle the tool's id; TTF_SUBCLASS lets the tooltip
    // watch the control's mouse messages itself.
    SendMessageW(hints_, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = wide.data();
    SendMessageW(hints_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Form::Create(const wchar_t* windowClass, const std::wstring& caption, DWORD style, int clientWidth,
                  int clientHeight, HWND owner)
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = windowClass;
    // A second registration under the same name fails and is ignored; the class already registered
    // is used.
    RegisterClassExW(&wc);

    const DWORD exStyle = WS_EX_CONTROLPARENT | (owner ? WS_EX_DLGMODALFRAME : 0);
    RECT frame{0, 0, clientWidth, clientHeight};
    // Turns the described client size into the outer window size, so the client area comes out
    // exactly as described.
    AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    // `this` goes in as the creation parameter, which WindowProc picks up at WM_NCCREATE.
    hwnd_ = CreateWindowExW(exStyle, windowClass, caption.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT,
                            frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, this);
    if (!hwnd_)
        throw Error("Cannot create the window " + Narrow(windowClass));
    SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(FormFont()), FALSE);
    CentreOnScreen();
}

HWND Form::AddControl(const wchar_t* windowClass, const std::wstring& text, DWORD style, int left, int top,
                      int width, int height, int id, HWND parent, DWORD exStyle, HFONT font)
{
    // Every control is made a visible child, and the id is passed in the menu slot as child
    // windows require.
    const HWND control = CreateWindowExW(exStyle, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | style, left,
                                         top, width, height, parent ? parent : hwnd_,
                                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                         GetModuleHandleW(nullptr), nullptr);
    if (!control)
        throw Error("Cannot create a control of " + Narrow(windowClass));
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : FormFont()), FALSE);
    return control;
}

namespace {

SIZE TextExtent(HWND control, const std::wstring& text)
{
    const HDC dc = GetDC(control);
    // The control's font is selected into the device context so the text is measured in it; the
    // old object is restored before the context is released.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return size;
}

}  // namespace

SIZE Form::CaptionSize(HWND control)
{
    return TextExtent(control, WindowText(control));
}

int Form::CaptionWidth(HWND button)
{
    std::wstring plain;
    const std::wstring text = WindowText(button);
    // Each '&' is dropped and the character after it kept, so "&Cancel" is measured as "Cancel"
    // and "&&" as one '&'. A trailing '&' is kept.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        plain.push_back(text[i]);
    }
    return TextExtent(button, plain).cx;
}

void Form::FitLabel(HWND label)
{
    const SIZE size = CaptionSize(label);
    SetWindowPos(label, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::CentreOnScreen()
{
    RECT work{};
    // Centres on the work area, which excludes the taskbar. A 400x300 window on a 1920x1040 work
    // area at (0,0) lands at (760,370).
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT r{};
    GetWindowRect(hwnd_, &r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    SetWindowPos(hwnd_, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form::ShowModal(HWND owner)
{
    // A call while already shown modally returns at once.
    if (modal_)
        return;
    modal_ = true;
    modalDone_ = false;
    if (owner)
        EnableWindow(owner, FALSE);
    CentreOnScreen();
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    Guarded(hwnd_, [&] { OnShow(); });
    MSG msg;
    while (!modalDone_) {
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got <= 0) {
            // A quit taken here is posted again with its code so the outer loop ends too; a
            // GetMessage failure posts exit code 1.
            PostQuitMessage(got == 0 ? static_cast<int>(msg.wParam) : 1);
            break;
        }
        DispatchFormMessage(msg);
    }
    // The owner comes back before this one goes, so the activation returns to it.
    if (owner)
        EnableWindow(owner, TRUE);
    ShowWindow(hwnd_, SW_HIDE);
    modal_ = false;
    // OnHide runs after modal_ is cleared, so Close called from it only hides the form.
    Guarded(hwnd_, [&] { OnHide(); });
    if (owner)
        SetActiveWindow(owner);
}

void Form::Close()
{
    if (modal_)
        modalDone_ = true;
    else
        ShowWindow(hwnd_, SW_HIDE);
}

LRESULT Form::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        if (!background_)
            return DefWindowProcW(hwnd_, message, wParam, lParam);
        {
            RECT r{};
            GetClientRect(hwnd_, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, background_);
        }
        // Returning nonzero tells Windows the background has been erased.
        return 1;
    case WM_COMMAND:
        Guarded(hwnd_, [&] {
            // LOWORD is the control id, HIWORD the notification code, and lParam the control's
            // handle.
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        });
        return 0;
    case WM_CLOSE:
        // WM_CLOSE is not passed to DefWindowProc, so the window is never destroyed here;
        // OnCloseBox decides what happens.
        Guarded(hwnd_, [&] { OnCloseBox(); });
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        // Labels, boxes and buttons on the form's face; read-only edits keep the window colour.
        wchar_t kind[8] = L"";
        // Read-only and disabled edits also send WM_CTLCOLORSTATIC, so the class name tells them
        // apart from labels. The match is case-insensitive.
        GetClassNameW(reinterpret_cast<HWND>(lParam), kind, 8);
        const int colour = lstrcmpiW(kind, L"Edit") == 0 ? COLOR_WINDOW : COLOR_BTNFACE;
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(colour));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        // System colour brushes belong to the system and are not deleted.
        return reinterpret_cast<LRESULT>(GetSysColorBrush(colour));
    }
    default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

LRESULT CALLBACK Form::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages that come before WM_NCCREATE find no form in the user data and go to DefWindowProc.
    if (message == WM_NCCREATE) {
        auto* form = static_cast<Form*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    auto* form = reinterpret_cast<Form*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!form)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // WM_NCDESTROY is the window's last message; detaching here stops the destructor from
    // destroying the window again.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        form->hwnd_ = nullptr;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return form->OnMessage(message, wParam, lParam);
}

}  // namespace ostv::win32
