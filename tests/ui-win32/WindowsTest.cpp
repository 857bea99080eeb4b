// The Win32 windows over a real application object and the real language pack, under Wine:
// geometry, the rows of buttons, the message box and gauge, the dialogs' fields and tab
// order, and the refusal of text that Windows-1252 cannot hold.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "app/Application.h"
#include "langpack/LangPack.h"
#include "presenters/WindowDescriptions.h"
#include "ui-win32/Gauge.h"
#include "ui-win32/Windows.h"

#include <commctrl.h>

using namespace ostv;
using namespace ostv::win32;
using ostv::test::TempDir;

namespace {

RECT RectIn(HWND child, HWND form)
{
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
    return RECT{r.left, r.top, r.right - r.left, r.bottom - r.top};  // left, top, width, height
}

void ExpectRect(HWND child, HWND form, RECT want, const char* what)
{
    const RECT got = RectIn(child, form);
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.right, want.right) << what << " width";
    EXPECT_EQ(got.bottom, want.bottom) << what << " height";
}

SIZE ClientSize(HWND form)
{
    RECT r{};
    GetClientRect(form, &r);
    return SIZE{r.right, r.bottom};
}

// Handles what waits for the windows now: the paints after a change.
void Pump()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The pixels that `draw` leaves in a bitmap of the given size.
template <class Draw>
std::vector<std::uint32_t> Render(int width, int height, Draw&& draw)
{
    const HDC memory = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, bitmap);
    draw(memory);
    GdiFlush();
    const auto* p = static_cast<const std::uint32_t*>(bits);
    std::vector<std::uint32_t> pixels(p, p + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

// True when what the window shows at a button is what the button draws of itself: a button
// moved without being drawn shows another one's face there, or the panel's background.
bool ShowsItsOwnFace(HWND button)
{
    const HWND form = GetAncestor(button, GA_ROOT);
    RECT r{};
    GetWindowRect(button, &r);
    MapWindowPoints(HWND_DESKTOP, form, reinterpret_cast<POINT*>(&r), 2);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const HDC formDc = GetDC(form);
    const auto shown = Render(width, height, [&](HDC dc) { BitBlt(dc, 0, 0, width, height, formDc, r.left, r.top, SRCCOPY); });
    ReleaseDC(form, formDc);
    const auto own = Render(width, height, [&](HDC dc) {
        SendMessageW(button, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_NONCLIENT | PRF_ERASEBKGND);
    });
    return shown == own;
}

// The main window's parts by their object names; the id of profile N's button is
// kProfileButton0 + N in Panel2.
HWND Part(const MainWindow& f, const char* name)
{
    return FindControl(f.Handle(), name);
}

HWND Panel(const MainWindow& f)
{
    return Part(f, "Panel2");
}

HWND ProfileButton(const MainWindow& f, int slot)
{
    return GetDlgItem(Panel(f), MainWindow::kProfileButton0 + slot);
}

// Closes each error box that this thread shows while it lives, keeping its text.
class ErrorBoxCatcher {
public:
    ErrorBoxCatcher() : timer_(SetTimer(nullptr, 0, 50, &Tick)) { current_ = this; }
    ~ErrorBoxCatcher()
    {
        KillTimer(nullptr, timer_);
        current_ = nullptr;
    }
    std::vector<std::string> texts;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND window, LPARAM) -> BOOL {
                wchar_t kind[16] = L"";
                GetClassNameW(window, kind, 16);
                if (std::wstring(kind) == L"#32770" && IsWindowVisible(window) && current_->closed_.insert(window).second) {
                    current_->texts.push_back(WindowBytes(GetDlgItem(window, 0xFFFF)));  // the box's text
                    PostMessageW(window, WM_COMMAND, IDOK, 0);
                }
                return TRUE;
            },
            0);
    }

    static inline ErrorBoxCatcher* current_ = nullptr;
    UINT_PTR timer_;
    std::set<HWND> closed_;
};

void Click(const Form& form, const char* name)
{
    const HWND button = FindControl(form.Handle(), name);
    SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
}

// Presses a button that shows a dialog modally and runs `whileShown` in the dialog's own message
// loop, as a player's input would arrive; `whileShown` ends the showing.
class WhileShown {
public:
    WhileShown(const Form& form, const char* button, std::function<void()> whileShown)
    {
        pending_ = std::move(whileShown);
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, &Tick);
        Click(form, button);
        KillTimer(nullptr, timer);
        EXPECT_FALSE(pending_) << button << " showed no dialog";
        pending_ = nullptr;
    }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD)
    {
        KillTimer(nullptr, timer);
        if (auto work = std::exchange(pending_, nullptr))
            work();
    }

    static inline std::function<void()> pending_;
};

std::string Profiles(const std::vector<int>& withPatchSet)
{
    std::string ini = "[Clients]\r\n";
    for (int n : withPatchSet)
        ini += "Client#" + std::to_string(n) + "Patch=<OSI>\r\nClient#" + std::to_string(n) + "Shard=Shard " +
               std::to_string(n) + "\r\n";
    return ini;
}

class Win32WindowsTest : public ::testing::Test {
protected:
    // The windows over a game directory with this ostv.ini, the main window not yet set up.
    void Open(const std::string& ini, const char* language = "en")
    {
        // The windows of an earlier start go before the application object they draw.
        windows.reset();
        app.reset();
        dir.Write("uo.exe", "");
        dir.Write("ostv.ini", ini);
        std::string pack = std::getenv("OSTV_LANGPACK");
        pack.replace(pack.rfind("/en/"), 4, "/" + std::string(language) + "/");
        windows.reset();  // the windows of a case before must not outlive their application object
        texts = LangPack::Load(pack);
        app = std::make_unique<Application>(GameDirectory(dir.Root()), *texts, ApplicationServices{});
        windows = std::make_unique<Windows>(*app, "https://example.org/", [] { return false; });
    }

    void Start(const std::string& ini, const char* language = "en")
    {
        Open(ini, language);
        windows->mainWindow->setUp();
    }

    TempDir dir;
    std::unique_ptr<LangPack> texts;
    std::unique_ptr<Application> app;
    std::unique_ptr<Windows> windows;
};

std::vector<int> FirstProfiles(int count)
{
    std::vector<int> numbers;
    for (int n = 0; n < count; ++n)
        numbers.push_back(n);
    return numbers;
}

TEST_F(Win32WindowsTest, MainWindowLayoutAndButtonRows)
{
    struct Case {
        std::vector<int> profiles;
        int buttons;
        int clientHeight;  // up to 8 profiles the design size; beyond, every row stays in reach
    };
    // A profile without a patch set ends the list: 0, 1 and 3 make two buttons.
    for (const Case& c : {Case{{}, 0, 251}, Case{{0, 1, 3}, 2, 251}, Case{{0, 1, 2}, 3, 251},
                          Case{FirstProfiles(8), 8, 251}, Case{FirstProfiles(9), 9, 256},
                          Case{FirstProfiles(12), 12, 319}, Case{FirstProfiles(30), 30, 697}}) {
        SCOPED_TRACE(std::to_string(c.buttons) + " profiles");
        Start(Profiles(c.profiles));
        const MainWindow& f = *windows->mainWindow;
        const int grown = c.clientHeight - 251;
        EXPECT_EQ(ClientSize(f.Handle()).cx, 555);
        EXPECT_EQ(ClientSize(f.Handle()).cy, c.clientHeight);
        ExpectRect(Panel(f), f.Handle(), {0, 0, 121, 249 + grown}, "Panel2");
        ExpectRect(Part(f, "Memo1"), f.Handle(), {128, 0, 425, 233 + grown}, "Memo1");
        ExpectRect(Part(f, "CGauge1"), f.Handle(), {128, 236 + grown, 425, 15}, "CGauge1");
        for (int n = 0; n < c.buttons; ++n) {
            ASSERT_NE(ProfileButton(f, n), nullptr);
            ExpectRect(ProfileButton(f, n), Panel(f), {3, 21 * n + 2, 115, 19}, "profile button");
        }
        EXPECT_EQ(ProfileButton(f, c.buttons), nullptr);
        ExpectRect(Part(f, "ConfigurationButton"), Panel(f), {3, 21 * c.buttons + 2, 115, 19}, "Configuration");
        ExpectRect(Part(f, "ExitButton"), Panel(f), {3, 21 * (c.buttons + 2) + 2, 115, 19}, "Exit");
        EXPECT_LE(RectIn(Part(f, "ExitButton"), Panel(f)).top + 19, 249 + grown) << "Exit within the panel";
        EXPECT_EQ(WindowBytes(Part(f, "ExitButton")), texts->Text("ExitCaption"));
        EXPECT_TRUE(dir.Exists("Patches/Backup"));
    }
}

// The profiles cannot be read: the error box says why, and Configuration, About and Exit are
// there in their rows all the same.
TEST_F(Win32WindowsTest, AnUnreadableSettingsFileStillLeavesConfigurationAboutAndExit)
{
    Open(Profiles({0, 1, 2}));
    ErrorBoxCatcher errorBox;
    {
        const test::UnreadableFile unreadable(dir.Path("ostv.ini"));
        windows->mainWindow->setUp();
    }
    EXPECT_EQ(errorBox.texts, std::vector<std::string>{"Cannot open file " + dir.Root() + "ostv.ini."});
    const MainWindow& f = *windows->mainWindow;
    EXPECT_EQ(ProfileButton(f, 0), nullptr);
    const std::pair<const char*, const char*> fixed[] = {{"ConfigurationButton", "ConfigurationCaption"},
                                                         {"AboutButton", "AboutCaption"},
                                                         {"ExitButton", "ExitCaption"}};
    for (int row = 0; row < 3; ++row) {
        const HWND button = Part(f, fixed[row].first);
        ASSERT_NE(button, nullptr) << fixed[row].second;
        EXPECT_TRUE(GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE) << fixed[row].second;
        ExpectRect(button, Panel(f), {3, 21 * row + 2, 115, 19}, fixed[row].second);
        EXPECT_EQ(WindowBytes(button), texts->Text(fixed[row].second));
    }
    EXPECT_TRUE(dir.Exists("Patches/Backup"));
}

TEST_F(Win32WindowsTest, ALongShardNameKeepsItsBeginningAndShowsInFullAsATooltip)
{
    const std::string name = "The Very Long Name Of A Shard Far Away";
    Start("[Clients]\r\nClient#0Patch=<OSI>\r\nClient#0Shard=" + name + "\r\nClient#1Patch=<OSI>\r\nClient#1Shard=Short\r\n");
    const MainWindow& f = *windows->mainWindow;
    const std::string caption = WindowBytes(ProfileButton(f, 0));
    ASSERT_EQ(caption.back(), '\x85');  // the ellipsis
    EXPECT_EQ(name.rfind(caption.substr(0, caption.size() - 1), 0), 0u);
    EXPECT_EQ(WindowBytes(ProfileButton(f, 1)), "Short");

    std::vector<std::wstring> tipTexts;
    for (HWND tip = nullptr; (tip = FindWindowExW(nullptr, tip, TOOLTIPS_CLASSW, nullptr)) != nullptr;) {
        if (GetWindow(tip, GW_OWNER) != f.Handle())
            continue;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = f.Handle();
        wchar_t text[256] = L"";
        tool.lpszText = text;
        for (HWND button : {ProfileButton(f, 0), ProfileButton(f, 1)}) {
            tool.uId = reinterpret_cast<UINT_PTR>(button);
            text[0] = L'\0';
            if (SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
                tipTexts.push_back(text);
        }
    }
    EXPECT_EQ(tipTexts, std::vector<std::wstring>{Widen(name)});
}

TEST_F(Win32WindowsTest, MessageBoxLinesAndGaugeDrawing)
{
    Start("");
    const MainWindow& f = *windows->mainWindow;
    app->Box().Add("first");
    app->Box().Add("");
    app->Box().ReplaceLast("\xE4nderung");  // an empty last line takes the text; Windows-1252 in
    EXPECT_EQ(WindowText(Part(f, "Memo1")), L"first\r\n\u00e4nderung");
    app->Box().Clear();
    EXPECT_EQ(WindowText(Part(f, "Memo1")), L"");

    // 393216 steps: the first percent shows after 3933 advances, and only then is it drawn.
    ShowWindow(f.Handle(), SW_SHOWNOACTIVATE);
    app->ProgressGauge().SetRange(0, 393216, 0);
    const long before = GaugeDraws(Part(f, "CGauge1"));
    for (int i = 0; i < 3932; ++i)
        app->ProgressGauge().Advance();
    EXPECT_EQ(GaugeDraws(Part(f, "CGauge1")), before);
    app->ProgressGauge().Advance();
    EXPECT_EQ(GaugeDraws(Part(f, "CGauge1")), before + 1);
}

TEST_F(Win32WindowsTest, DialogSizesPlacesAndTabOrder)
{
    Start("");
    struct Size {
        const Form* form;
        int width, height;
    };
    for (const Size& s : {Size{&windows->Configuration(), 568, 286}, Size{&windows->Connection(), 457, 65},
                          Size{&windows->Repair(), 516, 198}, Size{&windows->About(), 500, 115}}) {
        EXPECT_EQ(ClientSize(s.form->Handle()).cx, s.width);
        EXPECT_EQ(ClientSize(s.form->Handle()).cy, s.height);
    }
    const HWND f2 = windows->Configuration().Handle();
    ExpectRect(FindControl(f2, "StringGrid1"), f2, {0, 2, 129, 282}, "StringGrid1");
    ExpectRect(FindControl(f2, "Edit2"), f2, {144, 104, 377, 21}, "Edit2");
    ExpectRect(FindControl(f2, "Button3"), f2, {528, 104, 25, 21}, "Button3");
    ExpectRect(FindControl(f2, "Button4"), f2, {496, 264, 65, 21}, "Button4");
    const HWND f3 = windows->Connection().Handle();
    ExpectRect(FindControl(f3, "Edit2"), f3, {328, 38, 41, 21}, "connection Edit2");
    const HWND f4 = windows->Repair().Handle();
    ExpectRect(FindControl(f4, "Memo1"), f4, {0, 48, 513, 121}, "repair Memo1");
    const HWND f5 = windows->About().Handle();
    ExpectRect(FindControl(f5, "Button2"), f5, {0, 98, 500, 18}, "about OK");

    // Tab goes through the configuration dialog in the form's order and comes round again.
    const std::vector<std::string> order = {"StringGrid1", "Edit1",   "Edit5",   "Edit2",   "Button3",
                                            "ComboBox1",   "Edit3",   "Edit4",   "Button7", "Button1",
                                            "Button2",     "Button6", "Button5", "Button4", "StringGrid1"};
    HWND at = FindControl(f2, order[0]);
    for (std::size_t i = 1; i < order.size(); ++i) {
        at = GetNextDlgTabItem(f2, at, FALSE);
        EXPECT_EQ(ObjectName(at), order[i]) << "after tab stop " << i - 1;
    }
}

// The dialog is made when the main window's button first opens it, and shows the profiles then.
TEST_F(Win32WindowsTest, ConfigurationEditsGoThroughThePresenterAndRebuildTheButtons)
{
    Start(Profiles({0}));
    WhileShown(*windows->mainWindow, "ConfigurationButton", [&] {
        ConfigurationDialog& f2 = windows->Configuration();
        EXPECT_TRUE(IsWindowVisible(f2.Handle()));
        EXPECT_EQ(WindowBytes(f2.Handle()), "Ostrevan - " + texts->Text("ConfigForm_TitleCaption"));
        EXPECT_EQ(WindowBytes(FindControl(f2.Handle(), "Edit3")), "Shard 0");

        Click(f2, "Button1");  // New
        ASSERT_EQ(f2.Rows().size(), 2u);
        EXPECT_EQ(f2.CurrentRow(), 1);
        SetWindowTextW(FindControl(f2.Handle(), "Edit3"), L"Zweiter \u00c4");
        EXPECT_EQ(f2.Rows()[1].shard, "Zweiter \xC4");
        EXPECT_EQ(f2.Rows()[0].shard, "Shard 0");
        Click(f2, "Button4");  // OK
    });
    ASSERT_NE(ProfileButton(*windows->mainWindow, 1), nullptr);
    EXPECT_EQ(WindowText(ProfileButton(*windows->mainWindow, 1)), L"Zweiter \u00c4");
    EXPECT_NE(dir.Read("ostv.ini").find("Client#1Shard=Zweiter \xC4"), std::string::npos);
}

TEST_F(Win32WindowsTest, FieldsRefuseWhatWindows1252CannotHold)
{
    Start("");
    const HWND edit = FindControl(windows->Configuration().Handle(), "Edit1");
    for (const wchar_t c : {L'a', L'\u00e4', L'\u4e00', L'\u20ac', L'\u0101'})
        SendMessageW(edit, WM_CHAR, c, 0);
    EXPECT_EQ(WindowText(edit), L"a\u00e4\u20ac");
}

// Both opened by their buttons, as the player opens them.
TEST_F(Win32WindowsTest, ConnectionStoresWhatItShowsAndAboutEnablesItsButtons)
{
    Start("");
    WhileShown(*windows->mainWindow, "ConfigurationButton", [&] {
        WhileShown(windows->Configuration(), "Button6", [&] {
            const HWND f3 = windows->Connection().Handle();
            EXPECT_EQ(WindowBytes(FindControl(f3, "CheckBox1")), texts->Text("ConnectionForm_CheckBoxCaption"));
            EXPECT_EQ(WindowBytes(FindControl(f3, "Edit2")), "0");
            EXPECT_NE(dir.Read("ostv.ini").find("Port=0"), std::string::npos);
            EXPECT_EQ(dir.Read("ostv.ini").find("UseProxy"), std::string::npos);
            Click(windows->Connection(), "Button1");  // OK
        });
        Click(windows->Configuration(), "Button5");  // Cancel
    });

    HWND web = nullptr;
    WhileShown(*windows->mainWindow, "AboutButton", [&] {
        web = FindControl(windows->About().Handle(), "Button1");
        EXPECT_TRUE(IsWindowEnabled(web));
        Click(windows->About(), "Button2");  // OK
    });
    ASSERT_NE(web, nullptr);
    EXPECT_FALSE(IsWindowEnabled(web));
}

}  // namespace

namespace {

// What the player sees of the left panel, read back through Win32: every button in its row with
// its own caption, shown and drawn, after the profiles changed under the window.
void ExpectPanelAsDesigned(const MainWindow& f, const std::vector<std::string>& shards, const TextSource& texts)
{
    Pump();
    std::vector<std::pair<HWND, std::string>> rows;
    for (int n = 0; n < static_cast<int>(shards.size()); ++n)
        rows.emplace_back(ProfileButton(f, n), shards[static_cast<std::size_t>(n)]);
    EXPECT_EQ(ProfileButton(f, static_cast<int>(shards.size())), nullptr);
    rows.emplace_back(Part(f, "ConfigurationButton"), texts.Text("ConfigurationCaption"));
    rows.emplace_back(Part(f, "AboutButton"), texts.Text("AboutCaption"));
    rows.emplace_back(Part(f, "ExitButton"), texts.Text("ExitCaption"));
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const auto& [button, caption] = rows[static_cast<std::size_t>(row)];
        SCOPED_TRACE("row " + std::to_string(row) + " " + caption);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(WindowBytes(button), caption);
        EXPECT_TRUE(IsWindowVisible(button));
        ExpectRect(button, Panel(f), {3, 21 * row + 2, 115, 19}, "button");
        EXPECT_TRUE(ShowsItsOwnFace(button));
    }
}

}  // namespace

TEST_F(Win32WindowsTest, ButtonsAfterNewRemoveAndOkShowTheirOwnCaptionsInTheirRows)
{
    Start(Profiles({0, 1}));
    MainWindow& f1 = *windows->mainWindow;
    ShowWindow(f1.Handle(), SW_SHOW);
    UpdateWindow(f1.Handle());
    ExpectPanelAsDesigned(f1, {"Shard 0", "Shard 1"}, *texts);

    ConfigurationDialog& f2 = windows->Configuration();
    f2.Activate();
    Click(f2, "Button1");  // New
    SetWindowTextW(FindControl(f2.Handle(), "Edit3"), L"Third");
    Click(f2, "Button4");  // OK
    ExpectPanelAsDesigned(f1, {"Shard 0", "Shard 1", "Third"}, *texts);

    f2.Activate();
    Click(f2, "Button2");  // Remove the first
    Click(f2, "Button2");  // and the second
    Click(f2, "Button4");
    ExpectPanelAsDesigned(f1, {"Third"}, *texts);
}

TEST_F(Win32WindowsTest, GermanCaptionsKeepClearOfTheirButtonsEdges)
{
    Start("", "de");
    ConfigurationDialog& f2 = windows->Configuration();
    f2.Activate();
    const char* row[] = {"Button7", "Button1", "Button2", "Button6", "Button5", "Button4"};
    int right = 136;
    for (const char* id : row) {
        const HWND button = FindControl(f2.Handle(), id);
        SCOPED_TRACE(WindowBytes(button));
        const RECT r = RectIn(button, f2.Handle());
        EXPECT_LE(Form::CaptionWidth(button) + Form::kCaptionMargin, r.right) << "caption within its button";
        EXPECT_GE(r.left, right + (id == row[0] ? 0 : 2)) << "clear of the button before";
        EXPECT_EQ(r.top, 264);
        right = r.left + r.right;
    }
    EXPECT_LE(right, 561);
    EXPECT_EQ(WindowBytes(FindControl(f2.Handle(), "Button7")), "&Reparieren");
}

namespace {

// The tab stops as the dialog manager visits them, disabled ones too: the children in their
// z-order, those of a control parent (a panel) in its place.
void TabStopsInOrder(HWND parent, std::vector<std::string>& names)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetWindowLongW(child, GWL_EXSTYLE) & WS_EX_CONTROLPARENT)
            TabStopsInOrder(child, names);
        else if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP)
            names.push_back(ObjectName(child));
    }
}

}  // namespace

// Every window as the Win32 front end builds it, read back against its description: each
// control's object name, rectangle within its parent and place in the keyboard order.
TEST_F(Win32WindowsTest, EveryControlIsBuiltAsDescribed)
{
    Start("");
    // Each dialog as it is made when first opened.
    windows->Configuration();
    windows->Connection();
    windows->Repair();
    windows->About();
    for (const WindowDescription* d : AllWindowDescriptions()) {
        SCOPED_TRACE(d->name);
        const HWND form = FindWindowExW(nullptr, nullptr, Widen(d->WindowClass()).c_str(), nullptr);
        ASSERT_NE(form, nullptr) << "not built";
        EXPECT_EQ(ClientSize(form).cx, d->clientWidth);
        EXPECT_EQ(ClientSize(form).cy, d->clientHeight);
        for (const ControlDescription& c : d->controls) {
            const HWND control = FindControl(form, c.name);
            ASSERT_NE(control, nullptr) << c.name << " not built";
            EXPECT_EQ(ObjectName(control), c.name);
            RECT place = RectIn(control, form);
            if (!c.parent.empty()) {
                const RECT parent = RectIn(FindControl(form, c.parent), form);
                place.left -= parent.left;
                place.top -= parent.top;
            }
            EXPECT_EQ(place.left, c.place.left) << c.name;
            EXPECT_EQ(place.top, c.place.top) << c.name;
            EXPECT_EQ(place.right, c.place.width) << c.name << " width";
            EXPECT_EQ(place.bottom, c.place.height) << c.name << " height";
            EXPECT_EQ((GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP) != 0, c.TabStop()) << c.name;
        }
        const auto stops = d->TabOrder();
        std::vector<std::string> visited;
        TabStopsInOrder(form, visited);
        std::vector<std::string> described;
        for (const ControlDescription* c : stops)
            described.push_back(c->name);
        EXPECT_EQ(visited, described);
    }
}
