// The Win32 windows over a real application object and the real language pack, under Wine:
// geometry, the rows of buttons, the message box and gauge, the dialogs' fields and tab
// order, and the refusal of text that Windows-1252 cannot hold.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "TestSupport.h"
#include "app/Application.h"
#include "langpack/LangPack.h"
#include "ui-win32/Gauge.h"
#include "ui-win32/Windows.h"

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

void Click(const Form& form, int id)
{
    SendMessageW(form.Handle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(form.Handle(), id)));
}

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
    void Start(const std::string& ini)
    {
        dir.Write("uo.exe", "");
        dir.Write("ostv.ini", ini);
        texts = LangPack::Load(std::getenv("OSTV_LANGPACK"));
        app = std::make_unique<Application>(dir.Root(), *texts, ApplicationServices{});
        windows = std::make_unique<Windows>(*app, "https://example.org/", [] { return false; });
        windows->form1->FormActivate();
    }

    TempDir dir;
    std::unique_ptr<LangPack> texts;
    std::unique_ptr<Application> app;
    std::unique_ptr<Windows> windows;
};

TEST_F(Win32WindowsTest, MainWindowLayoutAndButtonRows)
{
    struct Case {
        std::vector<int> profiles;
        int buttons;
    };
    // A profile without a patch set ends the list: 0, 1 and 3 make two buttons.
    for (const Case& c : {Case{{}, 0}, Case{{0, 1, 3}, 2}, Case{{0, 1, 2}, 3}}) {
        Start(Profiles(c.profiles));
        const TForm1& f = *windows->form1;
        EXPECT_EQ(ClientSize(f.Handle()).cx, 555);
        EXPECT_EQ(ClientSize(f.Handle()).cy, 251);
        ExpectRect(f.Panel2, f.Handle(), {0, 0, 121, 249}, "Panel2");
        ExpectRect(f.Memo1, f.Handle(), {128, 0, 425, 233}, "Memo1");
        ExpectRect(f.CGauge1, f.Handle(), {128, 236, 425, 15}, "CGauge1");
        for (int n = 0; n < c.buttons; ++n) {
            ASSERT_NE(f.ProfileButtons.At(n), nullptr);
            ExpectRect(f.ProfileButtons.At(n), f.Panel2, {3, 21 * n + 2, 115, 19}, "profile button");
        }
        EXPECT_EQ(f.ProfileButtons.At(c.buttons), nullptr);
        ExpectRect(f.ConfigurationButton, f.Panel2, {3, 21 * c.buttons + 2, 115, 19}, "Configuration");
        ExpectRect(f.ExitButton, f.Panel2, {3, 21 * (c.buttons + 2) + 2, 115, 19}, "Exit");
        EXPECT_EQ(WindowBytes(f.ExitButton), texts->Text("ExitCaption"));
        EXPECT_TRUE(dir.Exists("Patches/Backup"));
    }
}

TEST_F(Win32WindowsTest, MessageBoxLinesAndGaugeDrawing)
{
    Start("");
    const TForm1& f = *windows->form1;
    app->Box().Add("first");
    app->Box().Add("");
    app->Box().ReplaceLast("\xE4nderung");  // an empty last line takes the text; Windows-1252 in
    EXPECT_EQ(WindowText(f.Memo1), L"first\r\n\u00e4nderung");
    app->Box().Clear();
    EXPECT_EQ(WindowText(f.Memo1), L"");

    // 393216 steps: the first percent shows after 3933 advances, and only then is it drawn.
    ShowWindow(f.Handle(), SW_SHOWNOACTIVATE);
    app->ProgressGauge().SetRange(0, 393216, 0);
    const long before = GaugeDraws(f.CGauge1);
    for (int i = 0; i < 3932; ++i)
        app->ProgressGauge().Advance();
    EXPECT_EQ(GaugeDraws(f.CGauge1), before);
    app->ProgressGauge().Advance();
    EXPECT_EQ(GaugeDraws(f.CGauge1), before + 1);
}

TEST_F(Win32WindowsTest, DialogSizesPlacesAndTabOrder)
{
    Start("");
    struct Size {
        const Form* form;
        int width, height;
    };
    for (const Size& s : {Size{windows->form2.get(), 568, 286}, Size{windows->form3.get(), 457, 65},
                          Size{windows->form4.get(), 516, 198}, Size{windows->form5.get(), 500, 115}}) {
        EXPECT_EQ(ClientSize(s.form->Handle()).cx, s.width);
        EXPECT_EQ(ClientSize(s.form->Handle()).cy, s.height);
    }
    const HWND f2 = windows->form2->Handle();
    ExpectRect(GetDlgItem(f2, TForm2::kStringGrid1), f2, {0, 2, 129, 282}, "StringGrid1");
    ExpectRect(GetDlgItem(f2, TForm2::kEdit2), f2, {144, 104, 377, 21}, "Edit2");
    ExpectRect(GetDlgItem(f2, TForm2::kButton3), f2, {528, 104, 25, 21}, "Button3");
    ExpectRect(GetDlgItem(f2, TForm2::kButton4), f2, {496, 264, 65, 21}, "Button4");
    const HWND f3 = windows->form3->Handle();
    ExpectRect(GetDlgItem(f3, TForm3::kEdit2), f3, {328, 38, 41, 21}, "connection Edit2");
    const HWND f4 = windows->form4->Handle();
    ExpectRect(GetDlgItem(f4, TForm4::kMemo1), f4, {0, 48, 513, 121}, "repair Memo1");
    const HWND f5 = windows->form5->Handle();
    ExpectRect(GetDlgItem(f5, TForm5::kButton2), f5, {0, 98, 500, 18}, "about OK");

    // Tab goes through the configuration dialog in the form's order and comes round again.
    const std::vector<int> order = {TForm2::kStringGrid1, TForm2::kEdit1, TForm2::kEdit5,   TForm2::kEdit2,
                                    TForm2::kButton3,     TForm2::kComboBox1, TForm2::kEdit3, TForm2::kEdit4,
                                    TForm2::kButton7,     TForm2::kButton1, TForm2::kButton2, TForm2::kButton6,
                                    TForm2::kButton5,     TForm2::kButton4, TForm2::kStringGrid1};
    HWND at = GetDlgItem(f2, order[0]);
    for (std::size_t i = 1; i < order.size(); ++i) {
        at = GetNextDlgTabItem(f2, at, FALSE);
        EXPECT_EQ(GetDlgCtrlID(at), order[i]) << "after tab stop " << i - 1;
    }
}

TEST_F(Win32WindowsTest, ConfigurationEditsGoThroughThePresenterAndRebuildTheButtons)
{
    Start(Profiles({0}));
    TForm2& f2 = *windows->form2;
    f2.FormActivate();
    EXPECT_EQ(WindowBytes(f2.Handle()), "Ostrevan - " + texts->Text("ConfigForm_TitleCaption"));
    EXPECT_EQ(WindowBytes(GetDlgItem(f2.Handle(), TForm2::kEdit3)), "Shard 0");

    Click(f2, TForm2::kButton1);  // New
    ASSERT_EQ(f2.Rows().size(), 2u);
    EXPECT_EQ(f2.CurrentRow(), 1);
    SetWindowTextW(GetDlgItem(f2.Handle(), TForm2::kEdit3), L"Zweiter \u00c4");
    EXPECT_EQ(f2.Rows()[1].shard, "Zweiter \xC4");
    EXPECT_EQ(f2.Rows()[0].shard, "Shard 0");
    Click(f2, TForm2::kButton4);  // OK
    ASSERT_NE(windows->form1->ProfileButtons.At(1), nullptr);
    EXPECT_EQ(WindowText(windows->form1->ProfileButtons.At(1)), L"Zweiter \u00c4");
    EXPECT_NE(dir.Read("ostv.ini").find("Client#1Shard=Zweiter \xC4"), std::string::npos);
}

TEST_F(Win32WindowsTest, FieldsRefuseWhatWindows1252CannotHold)
{
    Start("");
    const HWND edit = GetDlgItem(windows->form2->Handle(), TForm2::kEdit1);
    for (const wchar_t c : {L'a', L'\u00e4', L'\u4e00', L'\u20ac', L'\u0101'})
        SendMessageW(edit, WM_CHAR, c, 0);
    EXPECT_EQ(WindowText(edit), L"a\u00e4\u20ac");
}

TEST_F(Win32WindowsTest, ConnectionStoresWhatItShowsAndAboutEnablesItsButtons)
{
    Start("");
    windows->form3->FormActivate();
    EXPECT_NE(dir.Read("ostv.ini").find("Port=0"), std::string::npos);
    EXPECT_EQ(dir.Read("ostv.ini").find("UseProxy"), std::string::npos);

    TForm5& about = *windows->form5;
    const HWND web = GetDlgItem(about.Handle(), TForm5::kButton1);
    EXPECT_FALSE(IsWindowEnabled(web));
    about.FormActivate();
    EXPECT_TRUE(IsWindowEnabled(web));
    about.FormHide();
    EXPECT_FALSE(IsWindowEnabled(web));
}

}  // namespace
