/*
 * Builds the main window from MainWindowDescription and serves as MainWindowPresenter's view. The
 * presenter pushes colours, layout, buttons and errors through the view methods, and clicks and
 * the close box are forwarded back to it. The constructor connects a ProgressDisplay over the memo
 * and gauge to the application's box and progress gauge, and the destructor disconnects it. The
 * presenter's start is deferred to a posted message that is queued only once. Profile buttons are
 * made anew on each ShowPanel and owned by profileButtons_.
 */
#include "ui-win32/MainWindow.h"

#include <optional>
#include <utility>

#include "presenters/WindowDescriptions.h"
#include "ui-win32/CommonControls.h"
#include "ui-win32/Panel.h"

namespace ostv::win32 {
namespace {

// Posted by queueSetUp, so the set-up runs from the message loop after Show returns.
constexpr UINT kSetUpMessage = WM_APP + 1;

void Place(HWND control, const Placement& p)
{
    // Moved pixels would show one button's old face at another's place: each is drawn anew.
    SetWindowPos(control, nullptr, p.left, p.top, p.width, p.height, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

}  // namespace

MainWindow::MainWindow(Application& app, std::function<bool()> giveWayToOtherInstance)
    : app_(app), presenter_(app, *this, std::move(giveWayToOtherInstance))
{
    const WindowDescription& description = MainWindowDescription();
    // The description is expected to give both colours, which this lambda reads without checking.
    const auto colour = [](const std::optional<Colour>& c) { return RGB(c->red, c->green, c->blue); };
    background_ = colour(description.background);
    messageBackground_ = colour(description.Control("Memo1").background);
    messageText_ = colour(description.Control("Memo1").foreground);
    backgroundBrush_ = CreateSolidBrush(background_);
    messageBrush_ = CreateSolidBrush(messageBackground_);
    // Create must come before the Control lookups below, which throw until the description is set.
    Create(description);
    ApplyCaptions(app.Texts());
    panel_ = Control("Panel2");
    messageBox_.Attach(Control("Memo1"));
    SendMessageW(messageBox_.Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(MemoFont()), FALSE);
    gauge_ = Control("CGauge1");
    configurationButton_ = Control("ConfigurationButton");
    aboutButton_ = Control("AboutButton");
    exitButton_ = Control("ExitButton");
    // Configuration, About and Exit show once the set-up has placed them.
    for (HWND button : {configurationButton_, aboutButton_, exitButton_})
        ShowWindow(button, SW_HIDE);
    // display_ becomes the view of the application's box and gauge; the destructor clears these
    // views.
    display_ = std::make_unique<ProgressDisplay>(messageBox_, gauge_);
    app_.Box().SetView(display_.get());
    app_.ProgressGauge().SetView(display_.get());
}

MainWindow::~MainWindow()
{
    // Detaching first keeps the application from reaching display_ once the window's members are
    // destroyed.
    app_.Box().SetView(nullptr);
    app_.ProgressGauge().SetView(nullptr);
    // Emptying each slot destroys its profile button through ButtonWindowDeleter.
    for (int n = 0; n < kProfileSlots; ++n)
        profileButtons_.Empty(n);
    DeleteObject(backgroundBrush_);
    DeleteObject(messageBrush_);
}

void MainWindow::Show()
{
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    // The set-up runs on the first activation; a bare X server under Wine may activate
    // nothing, so the first showing counts as well.
    queueSetUp();
}

void MainWindow::queueSetUp()
{
    // setUpQueued_ makes the post happen only once, however many showings and activations follow.
    if (!setUpQueued_) {
        setUpQueued_ = true;
        PostMessageW(hwnd_, kSetUpMessage, 0, 0);
    }
}

void MainWindow::setUp()
{
    presenter_.Start();
}

void MainWindow::profilesSaved()
{
    presenter_.ProfilesSaved();
}

LRESULT MainWindow::OnMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case kSetUpMessage:
        setUp();
        return 0;
    case WM_ACTIVATE:
        // Any activation queues the set-up; deactivation does not.
        if (LOWORD(wParam) != WA_INACTIVE)
            queueSetUp();
        break;
    case WM_ERASEBKGND: {
        RECT r{};
        GetClientRect(hwnd_, &r);
        // Fills the client area with the current background brush, which ShowColours may replace.
        FillRect(reinterpret_cast<HDC>(wParam), &r, backgroundBrush_);
        return 1;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
        // Only the message box gets the custom text and background colours; other controls fall
        // through to Form.
        if (reinterpret_cast<HWND>(lParam) == messageBox_.Handle()) {
            const HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, messageText_);
            SetBkColor(dc, messageBackground_);
            return reinterpret_cast<LRESULT>(messageBrush_);
        }
        break;
    case WM_DESTROY:
        // Destroying the main window ends the message loop.
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return Form::OnMessage(message, wParam, lParam);
}

void MainWindow::ShowColours(const MainWindowColours& colours)
{
    background_ = colours.window;
    messageBackground_ = colours.messageBox;
    messageText_ = colours.messageText;
    // The old brushes are replaced before the redraw below, so painting and the colour messages
    // use the new colours.
    DeleteObject(backgroundBrush_);
    DeleteObject(messageBrush_);
    backgroundBrush_ = CreateSolidBrush(background_);
    messageBrush_ = CreateSolidBrush(messageBackground_);
    SetPanelColour(panel_, colours.panel);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void MainWindow::fitClientSize(const MainWindowLayout& layout)
{
    RECT client{};
    GetClientRect(hwnd_, &client);
    // Nothing is resized when the client area already has the wanted size.
    if (client.bottom == layout.clientHeight && client.right == layout.clientWidth)
        return;
    RECT frame{0, 0, layout.clientWidth, layout.clientHeight};
    // Turns the wanted client size into an outer window size for the window's current styles.
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE)));
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A window that grew past the screen's edge comes back into view.
    RECT window{}, work{};
    GetWindowRect(hwnd_, &window);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // Only the top and bottom edges are checked against the work area.
    if (window.bottom > work.bottom || window.top < work.top)
        CentreOnScreen();
}

// Sets the button's caption and place, then shows it. A tooltip is added only for non-empty text,
// and the tooltip window is created when first needed.
void MainWindow::showButton(HWND button, const ButtonFace& face)
{
    SetWindowBytes(button, face.caption);
    Place(button, face.place);
    ShowWindow(button, SW_SHOW);
    if (face.tooltip.empty())
        return;
    if (!tooltip_)
        tooltip_ = CreateTooltip(hwnd_);
    std::wstring tip = Widen(face.tooltip);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = tip.data();
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

// The profile buttons come first in the tab order.
void MainWindow::ShowPanel(const MainWindowPanel& panel)
{
    // The layout is fitted first, so the buttons placed below land in the resized panel.
    fitClientSize(panel.layout);
    Place(panel_, panel.layout.panel);
    Place(messageBox_.Handle(), panel.layout.memo);
    Place(gauge_, panel.layout.gauge);

    for (int n = 0; n < kProfileSlots; ++n) {
        // Tooltips registered for the old profile buttons are removed before Empty destroys those
        // buttons.
        if (HWND button = profileButtons_.At(n); button && tooltip_) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = hwnd_;
            tool.uId = reinterpret_cast<UINT_PTR>(button);
            SendMessageW(tooltip_, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tool));
        }
        profileButtons_.Empty(n);
    }
    // Starting from HWND_TOP puts the first profile button first in the panel's z-order, and each
    // next one follows it, which sets their tab order. Faces beyond kProfileSlots are dropped.
    HWND previous = HWND_TOP;
    for (int n = 0; n < static_cast<int>(panel.profiles.size()) && n < kProfileSlots; ++n) {
        const ButtonFace& face = panel.profiles[static_cast<std::size_t>(n)];
        // Profile buttons are children of the panel and carry ids that OnCommand recognises by
        // range.
        const HWND button = AddControl(L"BUTTON", L"", BS_PUSHBUTTON | WS_TABSTOP, face.place.left, face.place.top,
                                       face.place.width, face.place.height, kProfileButton0 + n, panel_);
        profileButtons_.Put(n, std::unique_ptr<HWND__, ButtonWindowDeleter>(button));
        SetWindowPos(button, previous, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        previous = button;
        showButton(button, face);
    }
    showButton(configurationButton_, panel.configuration);
    showButton(aboutButton_, panel.about);
    showButton(exitButton_, panel.exit);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void MainWindow::FocusProfileButton(int slot)
{
    if (HWND button = profileButtons_.At(slot))
        SetFocus(button);
}

// Measures a caption's width in pixels with FormFont on a DC of the panel.
int MainWindow::CaptionWidth(const std::string& caption) const
{
    const std::wstring text = Widen(caption);
    const HDC dc = GetDC(panel_);
    const HGDIOBJ old = SelectObject(dc, FormFont());
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(panel_, dc);
    return size.cx;
}

void MainWindow::ShowError(const std::string& message)
{
    ShowErrorBox(hwnd_, message);
}

void MainWindow::OpenConfiguration()
{
    if (configurationRequested)
        configurationRequested();
}

void MainWindow::OpenAbout()
{
    if (aboutRequested)
        aboutRequested();
}

void MainWindow::Close()
{
    DestroyWindow(hwnd_);
}

void MainWindow::OnCommand(int id, int code, HWND control)
{
    // Only clicks count; other notification codes are ignored.
    if (code != BN_CLICKED)
        return;
    if (control == configurationButton_)
        onConfiguration();
    else if (control == aboutButton_)
        onAbout();
    else if (control == exitButton_)
        onExit();
    else if (id >= kProfileButton0 && id < kProfileButton0 + kProfileSlots)
        onProfilePressed(control);
}

void MainWindow::onProfilePressed(HWND button)
{
    // Maps the pressed button's handle back to its slot.
    presenter_.ProfilePressed(profileButtons_.SlotOf(button));
}

void MainWindow::onConfiguration()
{
    presenter_.ConfigurationPressed();
}

void MainWindow::onAbout()
{
    presenter_.AboutPressed();
}

void MainWindow::onExit()
{
    // The window is destroyed only when the presenter agrees, and WM_DESTROY then ends the message
    // loop.
    if (presenter_.CloseRequested())
        DestroyWindow(hwnd_);
}

void MainWindow::OnCloseBox()
{
    // The close box takes the same path as the Exit button.
    onExit();
}

}  // namespace ostv::win32
