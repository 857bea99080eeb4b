#include "ui-win32/Unit1.h"

#include "ui-win32/Gauge.h"
#include "ui-win32/Panel.h"

namespace ostv::win32 {
namespace {

constexpr UINT kSetUpMessage = WM_APP + 1;

}  // namespace

TForm1::TForm1(Application& app, std::function<bool()> giveWayToOtherInstance)
    : app_(app), giveWayToOtherInstance_(std::move(giveWayToOtherInstance))
{
    RegisterPanelClass();
    RegisterGaugeClass();
    backgroundBrush_ = CreateSolidBrush(background_);
    memoBrush_ = CreateSolidBrush(memoBackground_);
    // Fixed border, only the system menu and the close box.
    Create(L"TForm1", L"Ostrevan V3.00.01", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 555, 251);

    Panel2 = AddControl(kPanelClass, L"", WS_CLIPSIBLINGS, 0, 0, 121, 249, kPanel2, nullptr,
                        WS_EX_CONTROLPARENT);
    SetPanelColour(Panel2, RGB(0xC0, 0xC0, 0xC0));
    Memo1 = AddControl(L"EDIT", L"", ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_TABSTOP | WS_CLIPSIBLINGS,
                       128, 0, 425, 233, kMemo1, nullptr, 0, MemoFont());
    CGauge1 = AddControl(kGaugeClass, L"", WS_CLIPSIBLINGS, 128, 236, 425, 15, kCGauge1);
    memo_.Attach(Memo1);
    display_ = std::make_unique<ProgressDisplay>(memo_, CGauge1);
    app_.Box().SetView(display_.get());
    app_.ProgressGauge().SetView(display_.get());
}

TForm1::~TForm1()
{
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
        setUpQueued_ = true;
        PostMessageW(hwnd_, kSetUpMessage, 0, 0);
    }
}

LRESULT TForm1::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kSetUpMessage:
        FormActivate();
        return 0;
    case WM_ACTIVATE:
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
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        if (reinterpret_cast<HWND>(lParam) == Memo1) {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, memoText_);
            SetBkColor(dc, memoBackground_);
            return reinterpret_cast<LRESULT>(memoBrush_);
        }
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return Form::OnMessage(message, wParam, lParam);
}

void TForm1::FormActivate()
{
    if (setUp_)
        return;
    setUp_ = true;
    Guarded(hwnd_, [&] {
        ApplyColours();
        if (giveWayToOtherInstance_ && giveWayToOtherInstance_()) {
            DestroyWindow(hwnd_);
            return;
        }
        app_.PrepareGameDirectory();
        const int n = BuildProfileButtons();
        const auto makeButton = [&](const char* captionItem, int id) {
            return AddControl(L"BUTTON", Widen(app_.Texts().Text(captionItem)),
                              BS_PUSHBUTTON | WS_TABSTOP, 3, 0, 115, kButtonHeight, id, Panel2);
        };
        ConfigurationButton = makeButton("ConfigurationCaption", kConfigurationButton);
        AboutButton = makeButton("AboutCaption", kAboutButton);
        ExitButton = makeButton("ExitCaption", kExitButton);
        PlaceInRow(ConfigurationButton, n);
        PlaceInRow(AboutButton, n + 1);
        PlaceInRow(ExitButton, n + 2);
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

void TForm1::PlaceInRow(HWND button, int row)
{
    RECT panel{};
    GetClientRect(Panel2, &panel);
    SetWindowPos(button, nullptr, 3, (kButtonHeight + 2) * row + 2, panel.right - 6, kButtonHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// One button per profile up to the first without a patch set; the window has 30 slots, and
// profiles past the 30th get none. The profile buttons come first in the tab order.
int TForm1::BuildProfileButtons()
{
    const std::vector<Profile> profiles = app_.ButtonProfiles();
    HWND previous = HWND_TOP;
    int n = 0;
    for (; n < static_cast<int>(profiles.size()) && n < kProfileSlots; ++n) {
        const HWND button = AddControl(L"BUTTON", Widen(profiles[static_cast<std::size_t>(n)].shard),
                                       BS_PUSHBUTTON | WS_TABSTOP, 3, 0, 115, kButtonHeight, kProfileButton0 + n,
                                       Panel2);
        SetWindowPos(button, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = button;
        PlaceInRow(button, n);
        ProfileButtons.Put(n, std::unique_ptr<HWND__, ButtonWindowDeleter>(button));
    }
    return n;
}

void TForm1::RebuildProfileButtons()
{
    for (int n = 0; n < kProfileSlots; ++n)
        ProfileButtons.Empty(n);
    const int n = BuildProfileButtons();
    if (ConfigurationButton) {
        PlaceInRow(ConfigurationButton, n);
        PlaceInRow(AboutButton, n + 1);
        PlaceInRow(ExitButton, n + 2);
    }
    if (HWND first = ProfileButtons.At(0))
        SetFocus(first);
}

void TForm1::OnCommand(int id, int code, HWND control)
{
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
    const auto slot = ProfileButtons.SlotOf(button);
    Guarded(hwnd_, [&] {
        try {
            app_.Launch(slot);
        } catch (const std::exception&) {
            if (!app_.StopRequested())  // the player asked for the stop: nothing to tell
                throw;
        }
    });
    if (app_.StopRequested())
        DestroyWindow(hwnd_);
}

void TForm1::ConfigurationButtonClick()
{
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
    ExitButtonClick();
}

}  // namespace ostv::win32
