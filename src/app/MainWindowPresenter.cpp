#include "app/MainWindowPresenter.h"

#include <exception>

#include "presenters/WindowDescriptions.h"

namespace ostv {

MainWindowPresenter::MainWindowPresenter(Application& app, MainWindowView& view,
                                         std::function<bool()> giveWayToOtherInstance)
    : app_(app), view_(view), giveWayToOtherInstance_(std::move(giveWayToOtherInstance))
{
}

void MainWindowPresenter::Attempt(const std::function<void()>& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        view_.ShowError(e.what());
    }
}

void MainWindowPresenter::Start()
{
    if (started_)
        return;
    started_ = true;
    Attempt([&] {
        const TextSource& texts = app_.Texts();
        view_.ShowColours({texts.Colour("_BackGroundColor"), texts.Colour("_LeftPanelColor"),
                           texts.Colour("_TextBoxBackGround"), texts.Colour("_TextBoxFontColor")});
    });
    bool givenWay = false;
    Attempt([&] { givenWay = giveWayToOtherInstance_ && giveWayToOtherInstance_(); });
    if (givenWay) {
        view_.Close();
        return;
    }
    Attempt([&] { app_.PrepareGameDirectory(); });
    ShowButtons();
}

// An ostv.ini that cannot be read is told, and leaves no profile button: Configuration,
// About and Exit are there all the same.
void MainWindowPresenter::ShowButtons()
{
    std::vector<Profile> profiles;
    Attempt([&] { profiles = app_.ButtonProfiles(); });
    const int n = static_cast<int>(profiles.size());
    MainWindowPanel panel;
    panel.layout = LayOutMainWindow(n);
    for (int row = 0; row < n; ++row) {
        ButtonFace face;
        face.place = panel.layout.ButtonInRow(row);
        FittedName name = FitName(profiles[static_cast<std::size_t>(row)].shard, face.place,
                                  [this](const std::string& caption) { return view_.CaptionWidth(caption); });
        face.caption = std::move(name.caption);
        face.tooltip = std::move(name.tooltip);
        panel.profiles.push_back(std::move(face));
    }
    const auto fixed = [&](ButtonFace& face, const char* control, int row) {
        face.place = panel.layout.ButtonInRow(row);
        Attempt([&] { face.caption = CaptionText(MainWindowDescription().Control(control).caption, app_.Texts()); });
    };
    fixed(panel.configuration, "ConfigurationButton", n);
    fixed(panel.about, "AboutButton", n + 1);
    fixed(panel.exit, "ExitButton", n + 2);
    view_.ShowPanel(panel);
    if (n > 0)
        view_.FocusProfileButton(0);
}

void MainWindowPresenter::ProfilePressed(std::optional<int> slot)
{
    // A second launch, or one under the running launch's feet, must not start.
    if (app_.LaunchRunning())
        return;
    Attempt([&] {
        try {
            app_.Launch(slot);
        } catch (const std::exception&) {
            if (!app_.StopRequested())  // the player asked for the stop: nothing to tell
                throw;
        }
    });
    if (app_.StopRequested())
        view_.Close();
}

// The profiles must not change under a running launch.
void MainWindowPresenter::ConfigurationPressed()
{
    if (!app_.LaunchRunning())
        view_.OpenConfiguration();
}

void MainWindowPresenter::AboutPressed()
{
    view_.OpenAbout();
}

// The launch runs inside a button's handler; the window and the objects it works with must
// outlive it.
bool MainWindowPresenter::CloseRequested()
{
    if (!app_.LaunchRunning())
        return true;
    app_.RequestStop();
    return false;
}

void MainWindowPresenter::ProfilesSaved()
{
    ShowButtons();
}

}  // namespace ostv
