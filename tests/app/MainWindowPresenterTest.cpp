// The main window's rules without a window: a fake window that records what the presenter
// shows, over a real application object in a temporary game directory.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include "TestSupport.h"
#include "app/Application.h"
#include "app/MainWindowPresenter.h"
#include "platform/Error.h"

namespace ostv {
namespace {

// Item names as texts; a colour item of its own number each, and no colour under another name.
class Texts final : public test::NameTexts {
public:
    // Each of the four colour names the presenter may ask for maps to its own number, 1 to 4, so
    // the checks on MainWindowColours show which item fed which field; any other name throws
    // std::invalid_argument and so fails the test.
    std::uint32_t Colour(std::string_view name) const override
    {
        static const std::map<std::string_view, std::uint32_t> colours = {
            {"_BackGroundColor", 1}, {"_LeftPanelColor", 2}, {"_TextBoxBackGround", 3}, {"_TextBoxFontColor", 4}};
        const auto it = colours.find(name);
        if (it == colours.end())
            throw std::invalid_argument("no colour " + std::string(name));
        return it->second;
    }
};

// Records each call instead of drawing: the last colours, panel and focused slot shown, every
// error message in order, and how often Configuration and About were opened.
class FakeMainWindow final : public MainWindowView {
public:
    std::optional<MainWindowColours> colours;
    std::optional<MainWindowPanel> panel;
    std::optional<int> focused;
    std::vector<std::string> errors;
    int configurationOpened = 0;
    int aboutOpened = 0;
    bool closed = false;

    void ShowColours(const MainWindowColours& c) override { colours = c; }
    void ShowPanel(const MainWindowPanel& p) override { panel = p; }
    void FocusProfileButton(int slot) override { focused = slot; }
    // Six pixels a character, as in a fixed-pitch font.
    int CaptionWidth(const std::string& caption) const override { return 6 * static_cast<int>(caption.size()); }
    void ShowError(const std::string& message) override { errors.push_back(message); }
    void OpenConfiguration() override { ++configurationOpened; }
    void OpenAbout() override { ++aboutOpened; }
    void Close() override { closed = true; }

    // panel.value() throws std::bad_optional_access when ShowPanel was never called, so a test
    // that expects buttons fails instead of reading an empty panel.
    std::vector<std::string> ProfileCaptions() const
    {
        std::vector<std::string> captions;
        for (const ButtonFace& face : panel.value().profiles)
            captions.push_back(face.caption);
        return captions;
    }
};

// Builds an ostv.ini text with CRLF line ends and one profile per shard, numbered from 0; for
// {"A"} it yields "[Clients]\r\nClient#0Patch=<OSI>\r\nClient#0Shard=A\r\n".
std::string Profiles(const std::vector<std::string>& shards)
{
    std::string ini = "[Clients]\r\n";
    for (std::size_t n = 0; n < shards.size(); ++n)
        ini += "Client#" + std::to_string(n) + "Patch=<OSI>\r\nClient#" + std::to_string(n) + "Shard=" + shards[n] +
               "\r\n";
    return ini;
}

// Every launch stops at the client check, where `duringLaunch` runs while the launch is under way.
struct World {
    // The settings file is written only for a non-empty `ini`, so the default World has no
    // ostv.ini; `otherInstance` is what the presenter's instance check returns.
    explicit World(const std::string& ini = "", bool otherInstance = false)
    {
        if (!ini.empty())
            dir.Write("ostv.ini", ini);
        ApplicationServices services;
        // Stands in for the client check: it counts the launch, runs the test's hook, and throws
        // once a stop has been requested, which is how a close during a launch unwinds it.
        services.isClientRunning = [this](const Progress&) {
            ++launches;
            if (duringLaunch)
                duringLaunch();
            if (app->StopRequested())
                throw Error("stopped");
            return true;
        };
        app.emplace(GameDirectory(dir.Root()), texts, services);
        // The presenter is built after the application because it holds a reference to it and to
        // the fake window.
        presenter.emplace(*app, window, [otherInstance] { return otherInstance; });
    }

    test::TempDir dir;
    Texts texts;
    FakeMainWindow window;
    int launches = 0;
    std::function<void()> duringLaunch;
    std::optional<Application> app;
    std::optional<MainWindowPresenter> presenter;
};

TEST(MainWindowPresenter, StartUp)
{
    struct Case {
        const char* what;
        std::string ini;
        bool gameDirectory;    // uo.exe is there
        bool unreadable;       // ostv.ini exists but cannot be read
        bool otherInstance;
        std::vector<std::string> profiles;  // the captions of the profile buttons
        std::vector<std::string> lines;     // the message box
    };
    const std::string three = Profiles({"Alpha", "Beta", "Gamma"});
    // The third case has Client#0, #1 and #3 but no #2, so the list stops after A and B and D
    // never shows.
    const Case cases[] = {
        {"no settings file: only Configuration, About and Exit", "", true, false, false, {}, {}},
        {"a button per profile", three, true, false, false, {"Alpha", "Beta", "Gamma"}, {}},
        {"the list ends at the first profile without a patch set",
         "[Clients]\r\nClient#0Patch=X\r\nClient#0Shard=A\r\nClient#1Patch=Y\r\nClient#1Shard=B\r\n"
         "Client#3Patch=Z\r\nClient#3Shard=D\r\n",
         true, false, false, {"A", "B"}, {}},
        {"outside the game directory the buttons still come", three, false, false, false,
         {"Alpha", "Beta", "Gamma"}, {"System_ProgramIsNotInTheUODirectory"}},
        {"an unreadable ostv.ini is told and leaves Configuration, About and Exit", three, true, true, false, {}, {}},
        {"it still tells a missing uo.exe", three, false, true, false, {}, {"System_ProgramIsNotInTheUODirectory"}},
        {"another instance runs: this one closes", three, true, false, true, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world(c.ini, c.otherInstance);
        if (c.gameDirectory)
            world.dir.Write("uo.exe", "x");
        {
            // The unreadable state lasts only for Start, so the later checks on the directory see
            // it as it normally is.
            std::optional<test::UnreadableFile> unreadable;
            if (c.unreadable)
                unreadable.emplace(world.dir.Path("ostv.ini"));
            world.presenter->Start();
        }
        const FakeMainWindow& w = world.window;
        ASSERT_TRUE(w.colours.has_value());
        EXPECT_EQ(w.colours->window, 1u);
        EXPECT_EQ(w.colours->panel, 2u);
        EXPECT_EQ(w.colours->messageBox, 3u);
        EXPECT_EQ(w.colours->messageText, 4u);
        EXPECT_EQ(world.app->Box().Lines(), c.lines);
        EXPECT_EQ(w.closed, c.otherInstance);
        // A second instance closes before showing any panel and without creating the Patches
        // folder.
        if (c.otherInstance) {
            EXPECT_FALSE(w.panel.has_value());
            EXPECT_FALSE(world.dir.Exists("Patches"));
            continue;
        }
        // Patches/Backup is created only where uo.exe is found.
        EXPECT_EQ(world.dir.Exists("Patches/Backup"), c.gameDirectory);
        EXPECT_EQ(w.errors, c.unreadable ? std::vector<std::string>{"Cannot open file " + world.dir.Root() + "ostv.ini"}
                                         : std::vector<std::string>{});
        ASSERT_TRUE(w.panel.has_value());
        EXPECT_EQ(w.ProfileCaptions(), c.profiles);
        const int n = static_cast<int>(c.profiles.size());
        // The client height stays 251 for every case here, up to three profiles.
        EXPECT_EQ(w.panel->layout.clientHeight, 251);
        for (int row = 0; row < n; ++row)
            EXPECT_EQ(w.panel->profiles[static_cast<std::size_t>(row)].place, (Placement{3, 21 * row + 2, 115, 19}));
        EXPECT_EQ(w.panel->configuration.caption, "ConfigurationCaption");
        EXPECT_EQ(w.panel->about.caption, "AboutCaption");
        EXPECT_EQ(w.panel->exit.caption, "ExitCaption");
        EXPECT_EQ(w.panel->configuration.place, (Placement{3, 21 * n + 2, 115, 19}));
        EXPECT_EQ(w.panel->about.place, (Placement{3, 21 * (n + 1) + 2, 115, 19}));
        EXPECT_EQ(w.panel->exit.place, (Placement{3, 21 * (n + 2) + 2, 115, 19}));
        // Focus goes to the first profile button when there is one and is never set otherwise.
        EXPECT_EQ(w.focused, n > 0 ? std::optional<int>(0) : std::nullopt);
    }
}

TEST(MainWindowPresenter, StartUpRunsOnce)
{
    World world;
    world.presenter->Start();
    world.presenter->Start();
    // Start called twice, without ostv.ini or uo.exe, still leaves a single message line.
    EXPECT_EQ(world.app->Box().Lines(), std::vector<std::string>{"System_ProgramIsNotInTheUODirectory"});
    EXPECT_TRUE(world.presenter->Started());
}

// 115 pixels less 8 of margin hold 17 characters of 6 pixels.
TEST(MainWindowPresenter, ALongShardNameShowsItsBeginningAndTheWholeNameAsTooltip)
{
    // The second name is exactly 17 characters, 102 pixels, so it fits whole and needs no tooltip.
    World world(Profiles({"The Very Long Name Of A Shard", "Seventeen chars!!"}));
    world.presenter->Start();
    const std::vector<ButtonFace>& buttons = world.window.panel.value().profiles;
    // The long name keeps its first 16 characters plus one trailing byte, 17 characters in all,
    // and the full name moves to the tooltip.
    EXPECT_EQ(buttons[0].caption, "The Very Long Na\x85");
    EXPECT_EQ(buttons[0].tooltip, "The Very Long Name Of A Shard");
    EXPECT_EQ(buttons[1].caption, "Seventeen chars!!");
    EXPECT_EQ(buttons[1].tooltip, "");
}

TEST(MainWindowPresenter, ProfilePressRunsTheLaunchOfItsSlot)
{
    World world(Profiles({"Alpha", "Beta"}));
    world.presenter->Start();
    world.presenter->ProfilePressed(1);
    EXPECT_EQ(world.launches, 1);
    // The client check still runs for this press, so the count reaches 2 with no error shown and
    // the window open.
    world.presenter->ProfilePressed(std::nullopt);  // a button no slot holds: nothing to launch
    EXPECT_EQ(world.launches, 2);
    EXPECT_TRUE(world.window.errors.empty());
    EXPECT_FALSE(world.window.closed);
}

TEST(MainWindowPresenter, AFailedLaunchIsToldAndTheWindowStays)
{
    World world(Profiles({"Alpha"}));
    world.presenter->Start();
    // The hook throws during the client check; the presenter shows the exception's text, keeps the
    // window, and the application is no longer launching afterwards.
    world.duringLaunch = [] { throw Error("Cannot open file C:\\uo\\map0.mul"); };
    world.presenter->ProfilePressed(0);
    EXPECT_EQ(world.window.errors, std::vector<std::string>{"Cannot open file C:\\uo\\map0.mul"});
    EXPECT_FALSE(world.window.closed);
    EXPECT_FALSE(world.app->LaunchRunning());
}

// While a launch keeps the window live, a second launch and a change of the profiles under it
// must not start; About may open.
TEST(MainWindowPresenter, PressesDuringALaunch)
{
    World world(Profiles({"Alpha", "Beta"}));
    world.presenter->Start();
    // The hook clears itself first so that the nested presses cannot run it again; the count
    // staying at 1 shows the second press started no launch.
    world.duringLaunch = [&] {
        world.duringLaunch = nullptr;
        world.presenter->ProfilePressed(1);
        world.presenter->ConfigurationPressed();
        world.presenter->AboutPressed();
    };
    world.presenter->ProfilePressed(0);
    EXPECT_EQ(world.launches, 1);
    EXPECT_EQ(world.window.configurationOpened, 0);
    EXPECT_EQ(world.window.aboutOpened, 1);
    // Once the launch has ended, Configuration opens normally.
    world.presenter->ConfigurationPressed();
    EXPECT_EQ(world.window.configurationOpened, 1);
}

// Exit or the close box during a launch asks it to stop: the window stays until the launch
// has unwound, then closes without telling an error.
TEST(MainWindowPresenter, ClosingDuringALaunchStopsItAndThenCloses)
{
    World world(Profiles({"Alpha"}));
    world.presenter->Start();
    bool mayClose = true;
    world.duringLaunch = [&] {
        // During a launch CloseRequested refuses to close at once and asks for a stop; the stop
        // makes the client check throw, and the window closes after unwinding without an error.
        mayClose = world.presenter->CloseRequested();
        EXPECT_FALSE(world.window.closed);
    };
    world.presenter->ProfilePressed(0);
    EXPECT_FALSE(mayClose);
    EXPECT_TRUE(world.window.closed);
    EXPECT_TRUE(world.window.errors.empty());

    World idle(Profiles({"Alpha"}));
    idle.presenter->Start();
    // Without a launch running, a close is allowed at once and no stop is requested.
    EXPECT_TRUE(idle.presenter->CloseRequested());
    EXPECT_FALSE(idle.app->StopRequested());
}

TEST(MainWindowPresenter, ProfilesSavedRebuildsTheButtons)
{
    World world(Profiles({"Alpha"}));
    world.presenter->Start();
    // Nine profiles make the panel taller than with three, and Exit lands on row 11.
    world.dir.Write("ostv.ini", Profiles({"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    world.presenter->ProfilesSaved();
    EXPECT_EQ(world.window.ProfileCaptions(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    EXPECT_EQ(world.window.panel->layout.clientHeight, 256);  // the window grows to keep Exit in reach
    EXPECT_EQ(world.window.panel->exit.place, (Placement{3, 21 * 11 + 2, 115, 19}));

    // An ostv.ini changed and then unreadable after the dialog's OK: told, and Configuration
    // stays.
    world.window.focused.reset();
    world.dir.Write("ostv.ini", Profiles({"Changed"}));
    {
        const test::UnreadableFile unreadable(world.dir.Path("ostv.ini"));
        world.presenter->ProfilesSaved();
    }
    EXPECT_EQ(world.window.errors.size(), 1u);
    EXPECT_TRUE(world.window.ProfileCaptions().empty());
    // With no profiles read, Configuration moves up to the first row, at y 2.
    EXPECT_EQ(world.window.panel->configuration.place, (Placement{3, 2, 115, 19}));
    // focused was cleared beforehand, so this shows that a rebuild with no profile buttons sets no
    // focus.
    EXPECT_FALSE(world.window.focused.has_value());
}

}  // namespace
}  // namespace ostv
