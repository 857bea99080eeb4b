#pragma once
// TForm1, the main window: one button per client profile, the message box and the gauge.
// It owns what the whole program shares: the application directory and the settings file.
#include <QFrame>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "langpack/TextSource.h"
#include "launch/Launch.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "progress/ProfileSlots.h"
#include "progress/Progress.h"
#include "settings/IniFile.h"
#include "update/AutoUpdate.h"
#include "ui/CGauge.h"
#include "ui/MemoBox.h"
#include "ui/ProgressDisplay.h"

namespace ostv::ui {

class TForm2;
class TForm5;

// What the window asks of the system; the program passes the real ones, tests their own.
struct MainWindowServices {
    std::function<bool(const Progress&)> isClientRunning;
    // True when another instance runs and has been asked to come to the front.
    std::function<bool()> giveWayToOtherInstance;
    std::function<bool(const UpdateEnvironment&, IniFile& patchSet)> runAutoUpdate;
    std::function<void(const std::string&)> shellOpen;
};

class TForm1 : public QWidget {
    Q_OBJECT
public:
    static constexpr int kButtonHeight = 19;

    TForm1(std::string appDir, const TextSource& texts, MainWindowServices services);
    ~TForm1() override;

    void SetDialogs(TForm2* form2, TForm5* form5);

    const std::string& AppDir() const { return appDir_; }
    IniFile& Settings() { return settings_; }
    const TextSource& Texts() const { return texts_; }
    const Progress& ProgressOutput() const { return progress_; }
    bool LaunchRunning() const { return launcher_.Running(); }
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
    void PlaceInRow(QPushButton* button, int row);
    void ApplyColours();

    std::string appDir_;
    IniFile settings_;
    const TextSource& texts_;
    MainWindowServices services_;
    MessageList box_;
    Gauge gauge_;
    Progress progress_;
    std::unique_ptr<ProgressDisplay> display_;
    Launcher launcher_;
    TForm2* form2_ = nullptr;
    TForm5* form5_ = nullptr;
    bool setUp_ = false;
    bool setUpQueued_ = false;
    bool stopRequested_ = false;
};

}  // namespace ostv::ui
