#pragma once
// The main window (TForm1): one button per client profile, the message box and the gauge,
// built from its description. It draws what its presenter shows and forwards the presses.
#include <QFrame>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/MainWindowPresenter.h"
#include "app/MainWindowView.h"
#include "progress/ProfileSlots.h"
#include "ui/CGauge.h"
#include "ui/MemoBox.h"
#include "ui/ProgressDisplay.h"

namespace ostv::ui {

class MainWindow : public QWidget, private MainWindowView {
    Q_OBJECT
public:
    // `giveWayToOtherInstance`: true when another instance runs and has been asked to come
    // to the front; this one then closes.
    MainWindow(Application& app, std::function<bool()> giveWayToOtherInstance);
    ~MainWindow() override;

    // The set-up of the first activation; it runs once.
    void setUp();
    bool isSetUp() const { return presenter_.Started(); }
    // After the configuration dialog's OK.
    void profilesSaved();

signals:
    void configurationRequested();
    void aboutRequested();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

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

    void onProfilePressed();
    void onConfiguration();
    void onAbout();
    void onExit();

    Application& app_;
    QFrame* panel_;
    MemoBox* messageBox_;
    CGauge* gauge_;
    ProfileSlots<QPushButton> profileButtons_;
    QPushButton* configurationButton_;
    QPushButton* aboutButton_;
    QPushButton* exitButton_;
    std::unique_ptr<ProgressDisplay> display_;
    MainWindowPresenter presenter_;
    bool setUpQueued_ = false;
};

}  // namespace ostv::ui
