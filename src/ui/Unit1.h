#pragma once
// TForm1, the main window: one button per client profile, the message box and the gauge; a
// view over the application object, which owns the settings, the launch and the update.
#include <QFrame>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/Version.h"
#include "presenters/MainWindowLayout.h"
#include "progress/ProfileSlots.h"
#include "ui/CGauge.h"
#include "ui/MemoBox.h"
#include "ui/ProgressDisplay.h"

namespace ostv::ui {

class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonHeight = MainWindowLayout::kButtonHeight;

    // `giveWayToOtherInstance`: true when another instance runs and has been asked to come
    // to the front; this one then closes.
    TForm1(Application& app, std::function<bool()> giveWayToOtherInstance);
    ~TForm1() override;

    const std::string& AppDir() const { return app_.AppDir(); }
    IniFile& Settings() { return app_.Settings(); }
    const Progress& ProgressOutput() const { return app_.ProgressOutput(); }
    bool LaunchRunning() const { return app_.LaunchRunning(); }
    bool IsSetUp() const { return setUp_; }

    // After the configuration dialog's OK: the profile buttons anew from the settings file,
    // Configuration, About and Exit below them, the focus on the first profile.
    void RebuildProfileButtons();

    QFrame* Panel2;
    MemoBox* Memo1;
    CGauge* CGauge1;
    ProfileSlots<QPushButton> ProfileButtons;
    QPushButton* ConfigurationButton = nullptr;
    QPushButton* AboutButton = nullptr;
    QPushButton* ExitButton = nullptr;

signals:
    void configurationRequested();
    void aboutRequested();

public slots:
    void FormActivate();
    void ProfileButtonClick();
    void ConfigurationButtonClick();
    void AboutButtonClick();
    void ExitButtonClick();

protected:
    bool event(QEvent* event) override;
    // Exit or the close box during a launch stop its update; the window closes once the
    // launch has unwound.
    void closeEvent(QCloseEvent* event) override;

private:
    int BuildProfileButtons();
    // The window's size and the places of its parts for `profileButtons` rows of profiles.
    void LayOut(int profileButtons);
    void PlaceInRow(QPushButton* button, int row);
    void ApplyColours();

    Application& app_;
    std::function<bool()> giveWayToOtherInstance_;
    std::unique_ptr<ProgressDisplay> display_;
    MainWindowLayout layout_;
    bool setUp_ = false;
    bool setUpQueued_ = false;
};

}  // namespace ostv::ui
