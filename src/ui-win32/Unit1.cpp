/*
 * Builds the main window and keeps it in step with the application object. The constructor creates
 * the panel, message box and gauge and makes them the progress models' view. A set-up runs once,
 * on the first activation or showing: it applies the translated colours, builds one button per
 * profile plus Configuration, About and Exit, and sizes the window to those rows. LayOut places
 * everything from the MainWindowLayout computed for a number of profile rows. Clicks go to the
 * application's launch or to the owner's callbacks; while a launch runs, closing only asks it to
 * stop.
 */
#include "ui-win32/Unit1.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "ui-win32/Gauge.h"
#include "ui-win32/Panel.h"

namespace ostv::win32 {
namespace {

// Posted rather than called, so the set-up runs after the showing or activation that queued it has
// returned.
constexpr UINT kSetUpMessage = WM_APP + 1;

void Place(HWND control, const Placement& p)
{
    // Moved pixels would show one button's old face at another's place: each is drawn anew.
    SetWindowPos(control, nullptr, p.left, p.top, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

}  // namespace

TForm1::TForm1(Application& app, std::function<bool()> giveWayToOtherInstance)
    : app_(app), giveWayToOtherInstance_(std::move(giveWayToOtherInstance))
{
    RegisterPanelClass();
    RegisterGaugeClass();
    // Brushes made from the default colours serve until ApplyColours replaces them with the
    // translated ones.
    backgroundBrush_ = CreateSolidBrush(background_);
    memoBrush_ = CreateSolidBrush(memoBackground_);
    // Fixed border, only the system menu and the close box.
    Create(L"TForm1", Widen(kWindowTitle), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN,
           layout_.clientWidth, layout_.clientHeight);

    const auto add = [&](const wchar_t* kind, DWORD style, const Placement& p, int id, DWORD exStyle = 0,
                         HFONT font = nullptr) {
        return AddControl(kind, L"", style, p.left, p.top, p.width, p.height, id, nullptr, exStyle, font);
    };
    // The panel's background must not cover the buttons it holds.
    Panel2 = add(kPanelClass, WS_CLIPSIBLINGS | WS_CLIPCHILDREN, layout_.panel, kPanel2, WS_EX_CONTROLPARENT);
    SetPanelColour(Panel2, RGB(0xC0, 0xC0, 0xC0));
    // A read-only edit asks for its colours with WM_CTLCOLORSTATIC; OnMessage answers both kinds
    // for Memo1.
    Memo1 = add(L"EDIT", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_TABSTOP | WS_CLIPSIBLINGS, layout_.memo,
                kMemo1, 0, MemoFont());
    CGauge1 = add(kGaugeClass, WS_CLIPSIBLINGS, layout_.gauge, kCGauge1);
    // The tooltip belongs to the main window and shows full names that ShowName shortened on their
    // buttons.
    tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    memo_.Attach(Memo1);
    // From here on the box and gauge models draw through display_. The destructor unhooks them
    // before display_ goes.
    display_ = std::make_unique<ProgressDisplay>(memo_, CGauge1);
    app_.Box().SetView(display_.get());
    app_.ProgressGauge().SetView(display_.get());
}

TForm1::~TForm1()
{
    // The views are cleared first, so a model never calls the display after it is destroyed along
    // with the form's members.
    app_.Box().SetView(nullptr);
    app_.ProgressGauge().SetView(nullptr);
    for (int n = 0; n < kProfileSlots; ++n)
        ProfileButtons.Empty(n);
    DeleteObject(backgroundBrush_);
    DeleteObject(memoBrush_);
}

void TForm1::Show()
{
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    // The set-up runs on the first activation; a bare X server under Wine may activate
    // nothing, so the first showing counts as well.
    if (!setUpQueued_) {
        // setUpQueued_ is shared with WM_ACTIVATE, so the showing and the activation together post
        // the set-up only once.
        setUpQueued_ = true;
        PostMessageW(hwnd_, kSetUpMessage, 0, 0);
    }
}

LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The posted set-up arrives here once the message loop runs.
    case kSetUpMessage:
        FormActivate();
        return 0;
    case WM_ACTIVATE:
        // Only an activation, never a deactivation, queues the set-up. The break still lets Form
        // see WM_ACTIVATE.
        if (LOWORD(wParam) != WA_INACTIVE && !setUpQueued_) {
            setUpQueued_ = true;
            PostMessageW(hwnd_, kSetUpMessage, 0, 0);
        }
        break;
    case WM_ERASEBKGND: {
        RECT r{};
        GetClientRect(hwnd_, &r);
        FillRect(reinterpret_cast<HDC>(wParam), &r, backgroundBrush_);
        return 1;
    }
    // Only the memo gets the translated text and background colours; other controls fall through
    // to Form.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        if (reinterpret_cast<HWND>(lParam) == Memo1) {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, memoText_);
            SetBkColor(dc, memoBackground_);
            // The brush stays owned by the form and lives until ApplyColours or the destructor
            // deletes it.
            return reinterpret_cast<LRESULT>(memoBrush_);
        }
        break;
    case WM_DESTROY:
        // Closing the main window ends the message loop.
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return Form::OnMessage(message, wParam, lParam);
}

void TForm1::FormActivate()
{
    // Guards direct calls as well: the set-up builds the buttons, and a second run would build
    // them again.
    if (setUp_)
        return;
    setUp_ = true;
    Guarded(hwnd_, [&] {
        ApplyColours();
        // Checked before the game directory is prepared, so a giving-way instance touches nothing.
        // DestroyWindow then ends the loop through WM_DESTROY.
        if (giveWayToOtherInstance_ && giveWayToOtherInstance_()) {
            DestroyWindow(hwnd_);
            return;
        }
        app_.PrepareGameDirectory();
        // The profile buttons are built before the fixed ones so they come first in the tab order.
        const int n = BuildProfileButtons();
        const auto makeButton = [&](int id) {
            // The fixed buttons start at a placeholder place; LayOut moves each into its row below
            // the profiles.
            return AddControl(L"BUTTON", L"", BS_PUSHBUTTON | WS_TABSTOP, 3, 0, 115, kButtonHeight, id, Panel2);
        };
        ConfigurationButton = makeButton(kConfigurationButton);
        AboutButton = makeButton(kAboutButton);
        ExitButton = makeButton(kExitButton);
        LayOut(n);
        if (HWND first = ProfileButtons.At(0))
            SetFocus(first);
    });
}

void TForm1::ApplyColours()
{
    const TextSource& texts = app_.Texts();
    background_ = texts.Colour("_BackGroundColor");
    memoBackground_ = texts.Colour("_TextBoxBackGround");
    memoText_ = texts.Colour("_TextBoxFontColor");
    // The old brushes are deleted before new ones take their handles, so a colour change leaks
    // nothing.
    DeleteObject(backgroundBrush_);
    DeleteObject(memoBrush_);
    backgroundBrush_ = CreateSolidBrush(background_);
    memoBrush_ = CreateSolidBrush(memoBackground_);
    SetPanelColour(Panel2, texts.Colour("_LeftPanelColor"));
    Repaint();
}

void TForm1::Repaint()
{
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TForm1::LayOut(int profileButtons)
{
    layout_ = LayOutMainWindow(profileButtons);
    RECT client{};
    GetClientRect(hwnd_, &client);
    // The window is resized only when the client area differs from the layout, which avoids
    // needless moves.
    if (client.bottom != layout_.clientHeight || client.right != layout_.clientWidth) {
        // AdjustWindowRectEx turns the wanted client size into the frame size for this window's
        // styles.
        RECT frame{0, 0, layout_.clientWidth, layout_.clientHeight};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
        SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // A window that grew past the screen's edge comes back into view.
        RECT window{}, work{};
        GetWindowRect(hwnd_, &window);
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
        if (window.bottom > work.bottom || window.top < work.top)
            CentreOnScreen();
    }
    Place(Panel2, layout_.panel);
    Place(Memo1, layout_.memo);
    Place(CGauge1, layout_.gauge);
    const std::pair<HWND, const char*> fixed[] = {
        {ConfigurationButton, "ConfigurationCaption"}, {AboutButton, "AboutCaption"}, {ExitButton, "ExitCaption"}};
    // The fixed buttons take the rows after the profiles: with 3 profiles, Configuration goes in
    // row 3, About in 4 and Exit in 5. A button not yet created is skipped and takes no row.
    int row = profileButtons;
    for (const auto& [button, caption] : fixed) {
        if (!button)
            continue;
        SetWindowBytes(button, app_.Texts().Text(caption));
        PlaceInRow(button, row++);
    }
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void TForm1::PlaceInRow(HWND button, int row)
{
    Place(button, layout_.ButtonInRow(row));
}

// A name too long for its button keeps its beginning in view, and shows in full as a tooltip.
void TForm1::ShowName(HWND button, const std::string& name)
{
    const std::wstring full = Widen(name);
    SetWindowTextW(button, full.c_str());
    RECT r{};
    GetClientRect(button, &r);
    // The caption's room is the client width less 8, for the button's borders.
    const int room = r.right - 8;
    if (CaptionSize(button).cx <= room)
        return;
    const HDC dc = GetDC(button);
    // The button's own font must be selected, or the measured widths would be those of the device
    // context's default font.
    const HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    const std::wstring ellipsis = L"\u2026";
    SIZE dots{};
    // The width of the ellipsis is kept back from the room for the name.
    GetTextExtentPoint32W(dc, ellipsis.c_str(), 1, &dots);
    int fits = 0;
    SIZE used{};
    // fits receives how many leading characters fit: with 107 of room and an ellipsis 8 wide, the
    // name gets 99. std::max keeps the extent from going negative.
    GetTextExtentExPointW(dc, full.c_str(), static_cast<int>(full.size()), std::max(0, room - static_cast<int>(dots.cx)), &fits,
                          nullptr, &used);
    SelectObject(dc, old);
    ReleaseDC(button, dc);
    // The button shows the fitting start of the name followed by the ellipsis.
    SetWindowTextW(button, (full.substr(0, static_cast<std::size_t>(fits)) + ellipsis).c_str());
    std::wstring tip = full;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes the button handle the tool's id; TTF_SUBCLASS lets the tooltip watch the
    // mouse over the button itself. Only shortened names get a tool.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = tip.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// One button per profile up to the first without a patch set; the window has 30 slots, and
// profiles past the 30th get none. The profile buttons come first in the tab order.
int TForm1::BuildProfileButtons()
{
    const std::vector<Profile> profiles = app_.ButtonProfiles();
    // Each new button is put behind the one before it in the z order, which is the tab order. The
    // first goes to the top.
    HWND previous = HWND_TOP;
    int n = 0;
    for (; n < static_cast<int>(profiles.size()) && n < kProfileSlots; ++n) {
        const HWND button = AddControl(L"BUTTON", L"", BS_PUSHBUTTON | WS_TABSTOP, 3, 0, 115, kButtonHeight,
                                       kProfileButton0 + n, Panel2);
        // Only the z order changes here; the position comes from PlaceInRow.
        SetWindowPos(button, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = button;
        PlaceInRow(button, n);
        // Profile n takes id kProfileButton0 + n, so the third profile's button is 1002.
        ShowName(button, profiles[static_cast<std::size_t>(n)].shard);
        // The slot now owns the window; emptying the slot destroys it through ButtonWindowDeleter.
        ProfileButtons.Put(n, std::unique_ptr<HWND__, ButtonWindowDeleter>(button));
    }
    return n;
}

void TForm1::RebuildProfileButtons()
{
    for (int n = 0; n < kProfileSlots; ++n) {
        // A tool is keyed by the button handle, so it is removed while that handle is still valid.
        if (HWND button = ProfileButtons.At(n)) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = hwnd_;
            tool.uId = reinterpret_cast<UINT_PTR>(button);
            SendMessageW(tooltip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tool));
        }
        ProfileButtons.Empty(n);
    }
    // The fixed buttons stay; LayOut moves them below the new profile rows and resizes the window.
    const int n = BuildProfileButtons();
    LayOut(n);
    if (HWND first = ProfileButtons.At(0))
        SetFocus(first);
}

void TForm1::OnCommand(int id, int code, HWND control)
{
    // Only clicks act. Profile ids run from kProfileButton0 to kProfileButton0 + kProfileSlots -
    // 1.
    if (code != BN_CLICKED)
        return;
    if (id == kConfigurationButton)
        ConfigurationButtonClick();
    else if (id == kAboutButton)
        AboutButtonClick();
    else if (id == kExitButton)
        ExitButtonClick();
    else if (id >= kProfileButton0 && id < kProfileButton0 + kProfileSlots)
        ProfileButtonClick(control);
}

// While an update transfer keeps the window live, a second launch or a change of the
// profiles under the running one must not start: such presses are ignored.
void TForm1::ProfileButtonClick(HWND button)
{
    if (app_.LaunchRunning())
        return;
    // The slot is looked up from the button the click came from.
    const auto slot = ProfileButtons.SlotOf(button);
    Guarded(hwnd_, [&] {
        try {
            app_.Launch(slot);
        } catch (const std::exception&) {
            if (!app_.StopRequested())  // the player asked for the stop: nothing to tell
                throw;
        }
    });
    // A stop asked for during the launch was Exit or the close box: the window closes now that the
    // launch has returned.
    if (app_.StopRequested())
        DestroyWindow(hwnd_);
}

void TForm1::ConfigurationButtonClick()
{
    // The configuration is not opened while a launch runs.
    if (!app_.LaunchRunning() && configurationRequested)
        configurationRequested();
}

void TForm1::AboutButtonClick()
{
    if (aboutRequested)
        aboutRequested();
}

// The launch runs inside a button's handler; the window and the objects it works with must
// outlive it. Closing during a launch asks it to stop, and the window closes once it has.
void TForm1::ExitButtonClick()
{
    if (app_.LaunchRunning())
        app_.RequestStop();
    else
        DestroyWindow(hwnd_);
}

void TForm1::OnCloseBox()
{
    // The close box behaves exactly as Exit, including the stop request during a launch.
    ExitButtonClick();
}

}  // namespace ostv::win32
