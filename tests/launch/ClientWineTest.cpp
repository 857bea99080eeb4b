// The game client as a real Windows program under Wine: recognised by its Win32 class while
// it runs, and started by the launch with Wine. One Xvfb, one Wine prefix and one wineserver
// serve the whole program; nothing of them is left running at its end.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include "TestSupport.h"
#include "XvfbServer.h"
#include "launch/ClientDetection.h"
#include "launch/Launch.h"
#include "platform/Error.h"
#include "platform/ProcessStart.h"
#include "platform/ShellOpen.h"
#include "platform/Wine.h"
#include "settings/Settings.h"

// Passed to posix_spawn, so Wine and its tools get the WINEPREFIX and other variables set in
// SetUpTestSuite.
extern char** environ;

namespace ostv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Starts a program with its output on /dev/null; returns its pid.
pid_t Spawn(const std::vector<std::string>& args, const std::string& dir = {})
{
    // The pointers refer into args, which outlives the posix_spawn call.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The _np call is a platform extension that changes the child's working directory before it
    // starts.
    if (!dir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Gives -1 for a failed spawn, a failed wait or a death by signal. Because of this,
// Wait(Spawn(...)) needs no separate check.
int Wait(pid_t pid)
{
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool WaitForFile(const fs::path& file, int seconds = 120)
{
    // Checks every 50 ms, 20 times a second; the default 120 seconds allows up to 2400 checks.
    for (int i = 0; i < seconds * 20 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(file);
}

std::string Wineserver()
{
    const std::string onPath = FindProgram("wineserver");
    // If wineserver is not on PATH, falls back to the fixed path.
    return onPath.empty() ? "/usr/lib/wine/wineserver" : onPath;
}

class ClientWineTest : public ::testing::Test {
protected:
    // The environment is set before FindWine and before any Wine process starts, so every later
    // process inherits it. WINE is unset so that a value inherited from outside does not steer
    // FindWine.
    static void SetUpTestSuite()
    {
        xvfb = std::make_unique<test::XvfbServer>();
        fs::create_directories(OSTV_TEST_WINEPREFIX);
        ::setenv("WINEPREFIX", OSTV_TEST_WINEPREFIX, 1);
        ::setenv("WINEDEBUG", "-all", 1);
        ::setenv("WINEDLLOVERRIDES", "mscoree,mshtml=", 1);  // no Mono or Gecko installer
        ::unsetenv("WINE");
        std::string problem;
        wine = FindWine(problem);
        ASSERT_FALSE(wine.empty()) << problem;
        // The prefix is made once and kept in the build directory; later runs only start.
        StartServer();
        // wineboot -i must succeed before any test runs a program under Wine.
        ASSERT_EQ(Wait(Spawn({wine, "wineboot", "-i"})), 0);
    }

    static void TearDownTestSuite()
    {
        StopServer();
        xvfb.reset();
    }

    // -p keeps the wineserver running between Wine programs, so each test does not pay for a fresh
    // start.
    static void StartServer() { Wait(Spawn({Wineserver(), "-p"})); }
    static void StopServer()
    {
        // -k stops the server and -w waits until it has gone, so a later WineServerRunning check
        // cannot see it still exiting.
        Wait(Spawn({Wineserver(), "-k"}));
        Wait(Spawn({Wineserver(), "-w"}));
    }

    // A test window program under Wine, in the test's directory; it is closed with the test.
    pid_t OpenWindow(const std::string& className, const std::string& title, const std::string& tag)
    {
        // The window program runs under Wine in the test's directory. The test waits for the tag's
        // .ready file to appear before relying on the window.
        const pid_t pid = Spawn({wine, OSTV_TEST_WINDOW_EXE, className, title, tag}, dir.Root());
        EXPECT_TRUE(WaitForFile(dir.Path(tag + ".ready"))) << className << " did not open";
        windows.emplace_back(pid, tag);
        return pid;
    }
    // Writing the tag's .stop file asks the program to end, and it must exit with 0. The entry is
    // erased and the function returns at once, so the invalidated iterator is never used.
    void CloseWindow(const std::string& tag)
    {
        for (auto it = windows.begin(); it != windows.end(); ++it) {
            if (it->second == tag) {
                dir.Write(tag + ".stop", "");
                EXPECT_EQ(Wait(it->first), 0);
                windows.erase(it);
                return;
            }
        }
    }
    // Closes every window still open, so no window program outlives its test.
    void TearDown() override
    {
        while (!windows.empty())
            CloseWindow(windows.front().second);
    }

    // Profile 0, a "<OSI>" profile whose map group is patched: a launch restores map0.mul.
    void GameDirectory(const std::string& clientProgram)
    {
        // The ini points profile 0 at uo.exe with a server address and an account. map0.mul holds
        // the patched text and Patches/Backup holds the original, so a launch is expected to copy
        // the original back.
        dir.Write("game/ostv.ini", "[Clients]\r\nClient#0Account=hero\r\nClient#0Client=" + game() + "uo.exe\r\n"
                                   "Client#0Patch=<OSI>\r\nClient#0Shard=Home\r\nClient#0IP=shard.example,2593\r\n"
                                   "[Custom]\r\nPSMap=shardmap\r\nRunClient=1\r\n");
        dir.Write("game/login.cfg", "LoginServer=old\r\n");
        dir.Write("game/uo.cfg", "AcctID=old\r\n");
        dir.Write("game/map0.mul", "patched");
        dir.Write("game/Patches/Backup/map0.mul", "original");
        fs::copy_file(clientProgram, dir.Path("game/uo.exe"));
    }
    std::string game() const { return dir.Root() + "game/"; }

    LaunchResult Launch(const std::function<void(const std::string&)>& start)
    {
        IniFile settings(game() + "ostv.ini");
        // Qualified because the member function GameDirectory hides ostv::GameDirectory inside the
        // class.
        Launcher launcher(LaunchEnvironment{ostv::GameDirectory(game()), settings, rec.progress, nullptr,
                                            [&] { return IsClientRunning(rec.progress); }, start});
        return launcher.Run(0);
    }

    struct Recorder {
        test::RecordingView view;
        MessageList box{&view};
        Gauge gauge{&view};
        test::NameTexts texts;
        Progress progress{box, gauge, texts};
    } rec;
    test::TempDir dir;
    std::vector<std::pair<pid_t, std::string>> windows;
    static inline std::unique_ptr<test::XvfbServer> xvfb;
    static inline std::string wine;
};

// With no wineserver, IsClientRunning must report no client and add no line. It also must not
// start a server, as the second check shows.
TEST_F(ClientWineTest, WithoutAWineserverNothingIsAskedOrStarted)
{
    StopServer();
    ASSERT_FALSE(WineServerRunning(WinePrefix()));
    EXPECT_FALSE(IsClientRunning(rec.progress));
    EXPECT_TRUE(rec.box.Lines().empty());
    EXPECT_FALSE(WineServerRunning(WinePrefix()));
    StartServer();
    EXPECT_TRUE(WineServerRunning(WinePrefix()));
}

TEST_F(ClientWineTest, ClientWindowRefusesTheLaunchUntilItClosesAndOtherClassesNeverCount)
{
    GameDirectory(OSTV_TEST_RECORDER_EXE);
    std::vector<std::string> started;
    const auto start = [&](const std::string& path) { started.push_back(path); };

    // The title matches the client's name but the class does not, so it does not count.
    OpenWindow("Other Class", "Ultima Online", "other");
    EXPECT_FALSE(IsClientRunning(rec.progress));
    EXPECT_TRUE(rec.box.Lines().empty());

    OpenWindow("Ultima Online", "UO", "client");
    // The refused launch must leave the map, login.cfg and the start callback untouched.
    EXPECT_EQ(Launch(start), LaunchResult::ClientRunning);
    EXPECT_EQ(rec.box.Lines(), Lines{"System_TheUOClientMustClosed"});
    EXPECT_EQ(dir.Read("game/map0.mul"), "patched");
    EXPECT_EQ(dir.Read("game/login.cfg"), "LoginServer=old\r\n");
    EXPECT_TRUE(started.empty());

    CloseWindow("client");
    // Once the client window is closed, the same launch goes through: the map is restored,
    // login.cfg is rewritten and the start callback runs exactly once.
    EXPECT_EQ(Launch(start), LaunchResult::Finished);
    ASSERT_FALSE(rec.box.Lines().empty());
    EXPECT_EQ(rec.box.Lines().back(), "Patch_StatingClient");
    EXPECT_EQ(dir.Read("game/map0.mul"), "original");
    EXPECT_EQ(dir.Read("game/login.cfg"), "LoginServer=shard.example,2593\r\n");
    EXPECT_EQ(started.size(), 1u);
}

TEST_F(ClientWineTest, LaunchStartsTheClientWithWineInTheGameDirectoryWithoutArguments)
{
    GameDirectory(OSTV_TEST_RECORDER_EXE);
    EXPECT_EQ(Launch([&](const std::string& path) { ShellOpen(path, game()); }), LaunchResult::Finished);
    ASSERT_TRUE(WaitForFile(dir.Path("game/started.txt"))) << "the client was not started";
    // Wine shows the directory as a Windows path on drive Z:, the file system's root.
    std::string expected = "Z:" + fs::canonical(dir.Path("game")).string();
    for (char& ch : expected)
        ch = ch == '/' ? '\\' : ch;
    // The recorder program is expected to write its working directory and then 0, in line with a
    // start without arguments.
    EXPECT_EQ(dir.Read("game/started.txt"), expected + "\n0\n");
}

TEST_F(ClientWineTest, StartWithoutWineShowsTheErrorAndKeepsTheFilesPatched)
{
    // Without Wine no wineserver runs either.
    StopServer();
    GameDirectory(OSTV_TEST_RECORDER_EXE);
    ::setenv("WINE", (dir.Root() + "no-wine-here").c_str(), 1);
    try {
        Launch([&](const std::string& path) { ShellOpen(path, game()); });
        ADD_FAILURE() << "the failed start was not reported";
    } catch (const Error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(game() + "uo.exe"), std::string::npos) << text;
        EXPECT_NE(text.find("no-wine-here"), std::string::npos) << text;
    }
    ::unsetenv("WINE");
    StartServer();
    ASSERT_FALSE(rec.box.Lines().empty());
    EXPECT_EQ(rec.box.Lines().back(), "Patch_StatingClient");
    // The files stay patched: the start comes after the map restore and the login.cfg rewrite, and
    // the failure does not undo them.
    EXPECT_EQ(dir.Read("game/map0.mul"), "original");
    EXPECT_EQ(dir.Read("game/login.cfg"), "LoginServer=shard.example,2593\r\n");
    EXPECT_FALSE(dir.Exists("game/started.txt"));
}

}  // namespace
}  // namespace ostv
