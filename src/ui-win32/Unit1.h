#pragma once
// TForm1, the main window: one button per client profile, the message box and the gauge; a
// view over the application object, which owns the settings, the launch and the update.
#include <functional>
#include <memory>

#include "app/Application.h"
#include "app/Version.h"
#include "presenters/MainWindowLayout.h"
#include "progress/ProfileSlots.h"
#include "ui-win32/Form.h"
#include "ui-win32/MemoBox.h"

namespace ostv::win32 {

struct ButtonWindowDeleter {
    void operator()(HWND__* button) const { DestroyWindow(button); }
};

class TForm1 final : public Form {
public:
    static constexpr int kButtonHeight = MainWindowLayout::kButtonHeight;
    enum : int { kPanel2 = 100, kMemo1, kCGauge1, kConfigurationButton, kAboutButton, kExitButton,
                 kProfileButton0 = 1000 };

    // `giveWayToOtherInstance`: true when another instance runs and has been asked to come
    // to the front; this one then closes. `configurationRequested` and `aboutRequested`
    // show the dialogs modally.
    TForm1(Application& app, std::function<bool()> giveWayToOtherInstance);
    ~TForm1() override;

    std::function<void()> configurationRequested;
    std::function<void()> aboutRequested;

    void Show();
    bool IsSetUp() const { return setUp_; }
    // After the configuration dialog's OK: the profile buttons anew from the settings file,
    // Configuration, About and Exit below them, the focus on the first profile.
    void RebuildProfileButtons();

    HWND Panel2 = nullptr;
    HWND Memo1 = nullptr;
    HWND CGauge1 = nullptr;
    ProfileSlots<HWND__, ButtonWindowDeleter> ProfileButtons;
    HWND ConfigurationButton = nullptr;
    HWND AboutButton = nullptr;
    HWND ExitButton = nullptr;

    void FormActivate();
    void ProfileButtonClick(HWND button);
    void ConfigurationButtonClick();
    void AboutButtonClick();
    void ExitButtonClick();

protected:
    void OnCommand(int id, int code, HWND control) override;
    void OnCloseBox() override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int BuildProfileButtons();
    // The window's size and the places of its parts for `profileButtons` rows of profiles,
    // Configuration, About and Exit in the rows below them with their captions, all drawn anew.
    void LayOut(int profileButtons);
    void PlaceInRow(HWND button, int row);
    void ShowName(HWND button, const std::string& name);
    void ApplyColours();
    void Repaint();

    Application& app_;
    std::function<bool()> giveWayToOtherInstance_;
    MemoBox memo_;
    std::unique_ptr<ProgressDisplay> display_;
    MainWindowLayout layout_;
    HWND tooltip_ = nullptr;
    COLORREF background_ = RGB(0, 0, 0);
    COLORREF memoBackground_ = RGB(0xC0, 0xC0, 0xC0);
    COLORREF memoText_ = RGB(0, 0, 0x80);
    HBRUSH backgroundBrush_ = nullptr;
    HBRUSH memoBrush_ = nullptr;
    bool setUp_ = false;
    bool setUpQueued_ = false;
};

}  // namespace ostv::win32
