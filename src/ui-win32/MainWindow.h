#pragma once
// The main window (TForm1): one button per client profile, the message box and the gauge,
// built from its description. It draws what its presenter shows and forwards the presses.
#include <functional>
#include <memory>

#include "app/Application.h"
#include "app/MainWindowPresenter.h"
#include "app/MainWindowView.h"
#include "progress/ProfileSlots.h"
#include "ui-win32/Form.h"
#include "ui-win32/MemoBox.h"

namespace ostv::win32 {

struct ButtonWindowDeleter {
    void operator()(HWND__* button) const { DestroyWindow(button); }
};

class MainWindow final : public Form, private MainWindowView {
public:
    // The id of profile N's button is kProfileButton0 + N; the other controls carry the
    // object names of the window's description.
    static constexpr int kProfileButton0 = 1000;

    // `giveWayToOtherInstance`: true when another instance runs and has been asked to come
    // to the front; this one then closes. `configurationRequested` and `aboutRequested`
    // show the dialogs modally.
    MainWindow(Application& app, std::function<bool()> giveWayToOtherInstance);
    ~MainWindow() override;

    std::function<void()> configurationRequested;
    std::function<void()> aboutRequested;

    void Show();
    // The set-up of the first activation; it runs once.
    void setUp();
    bool isSetUp() const { return presenter_.Started(); }
    // After the configuration dialog's OK.
    void profilesSaved();

protected:
    void OnCommand(int id, int code, HWND control) override;
    void OnCloseBox() override;
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // MainWindowView
    void ShowColours(const MainWindowColours& colours) override;
    void ShowPanel(const MainWindowPanel& panel) override;
    void FocusProfileButton(int slot) override;
    int CaptionWidth(const std::string& caption) const override;
    void ShowError(const std::string& message) override;
    void OpenConfiguration() override;
    void OpenAbout() override;
    void Close() override;

    void onProfilePressed(HWND button);
    void onConfiguration();
    void onAbout();
    void onExit();

    void fitClientSize(const MainWindowLayout& layout);
    void showButton(HWND button, const ButtonFace& face);
    void queueSetUp();

    Application& app_;
    HWND panel_ = nullptr;
    MemoBox messageBox_;
    HWND gauge_ = nullptr;
    ProfileSlots<HWND__, ButtonWindowDeleter> profileButtons_;
    HWND configurationButton_ = nullptr;
    HWND aboutButton_ = nullptr;
    HWND exitButton_ = nullptr;
    HWND tooltip_ = nullptr;
    std::unique_ptr<ProgressDisplay> display_;
    COLORREF background_ = RGB(0, 0, 0);
    COLORREF messageBackground_ = RGB(0xC0, 0xC0, 0xC0);
    COLORREF messageText_ = RGB(0, 0, 0x80);
    HBRUSH backgroundBrush_ = nullptr;
    HBRUSH messageBrush_ = nullptr;
    MainWindowPresenter presenter_;
    bool setUpQueued_ = false;
};

}  // namespace ostv::win32
