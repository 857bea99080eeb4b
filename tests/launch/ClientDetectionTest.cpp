// Client-running and single-instance checks against a real X server of the test's own.
#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include <memory>
#include <vector>

#include "TestSupport.h"
#include "XvfbServer.h"
#include "launch/ClientDetection.h"
#include "launch/Launch.h"
#include "platform/ApplicationWindow.h"
#include "settings/Settings.h"

// Passed to posix_spawn, so the helper runs with this test process's environment.
extern char** environ;

namespace ostv {
namespace {

// Members are initialised in declaration order. box and gauge take &view, and progress binds box,
// gauge and texts, so all of them must be declared before progress.
struct Recorder {
    test::RecordingView view;
    MessageList box{&view};
    Gauge gauge{&view};
    test::NameTexts texts;
    Progress progress{box, gauge, texts};
};

class ClientDetectionTest : public ::testing::Test {
protected:
    // Declared first, so the server is built before the windows and destroyed after them.
    test::XvfbServer server;
    test::TestWindows windows;
    Recorder rec;
};

TEST_F(ClientDetectionTest, OneLinePerWindowOfExactlyTheClientClass)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> windows;  // class, title
        std::size_t lines;
    };
    // Only an exact class match counts: case, a trailing space or a prefix all make a look-alike,
    // and the title never matters. Each matching window adds its own message line.
    const std::vector<Case> cases = {
        {"no window", {}, 0},
        {"one client", {{"Ultima Online", "anything"}}, 1},
        {"two clients", {{"Ultima Online", "A"}, {"Ultima Online", ""}}, 2},
        {"look-alikes",
         {{"ultima online", "Ultima Online"}, {"Notepad", "Ultima Online"}, {"Ultima Online ", "x"}, {"Ultima", "x"}},
         0},
        {"client among others", {{"ultima online", "x"}, {"Ultima Online", "x"}, {"TApplication", "Ostrevan"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<xcb_window_t> made;
        for (const auto& [cls, title] : c.windows)
            made.push_back(windows.Make(cls, title));
        // Clears the lines of the previous case before counting this case's lines.
        rec.box.Clear();
        EXPECT_EQ(IsClientRunning(rec.progress), c.lines > 0);
        EXPECT_EQ(rec.box.Lines(), std::vector<std::string>(c.lines, "System_TheUOClientMustClosed"));
        // The case's windows are destroyed so the next case starts with none of them.
        for (const xcb_window_t w : made)
            windows.Destroy(w);
    }
}

TEST_F(ClientDetectionTest, LaunchWithAClientOpenReportsOnlyThatAndTouchesNothing)
{
    test::TempDir dir;
    // Profile 0 points at a server address, and a client window is open. Run must stop with
    // ClientRunning before it rewrites login.cfg or calls the open callback.
    dir.Write("ostv.ini", "[Clients]\r\nClient#0Patch=<OSI>\r\nClient#0IP=a,1\r\n");
    dir.Write("login.cfg", "LoginServer=old\r\n");
    dir.Write("uo.exe", "x");
    windows.Make("Ultima Online", "UO");
    rec.box.Add("previous run");
    IniFile settings(dir.Root() + "ostv.ini");
    std::vector<std::string> opened;
    Launcher launcher(LaunchEnvironment{GameDirectory(dir.Root()), settings, rec.progress, nullptr,
                                        [&] { return IsClientRunning(rec.progress); },
                                        [&](const std::string& p) { opened.push_back(p); }});
    EXPECT_EQ(launcher.Run(0), LaunchResult::ClientRunning);
    // The "previous run" line is gone, so Run is expected to clear the box before reporting.
    EXPECT_EQ(rec.box.Lines(), std::vector<std::string>{"System_TheUOClientMustClosed"});
    EXPECT_EQ(dir.Read("login.cfg"), "LoginServer=old\r\n");
    EXPECT_TRUE(opened.empty());
}

// Runs the helper as a second instance and returns its exit code.
int RunSecondInstance()
{
    pid_t pid = -1;
    char* argv[] = {const_cast<char*>(OSTV_INSTANCE_HELPER), nullptr};
    if (::posix_spawn(&pid, OSTV_INSTANCE_HELPER, nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Any spawn failure or abnormal end gives -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool ActivationArrives(ApplicationWindow& app, int timeoutMs)
{
    // Each wake-up of the event fd is checked for activation requests. The wait ends with false
    // once poll returns anything but 1, such as 0 on timeout. The timeout restarts after every
    // wake-up that brought no request.
    pollfd p{app.EventFd(), POLLIN, 0};
    while (::poll(&p, 1, timeoutMs) == 1)
        if (app.TakeActivationRequests())
            return true;
    return false;
}

TEST_F(ClientDetectionTest, SecondInstanceActivatesTheFirstAndGivesWay)
{
    const auto first = ApplicationWindow::Create(kApplicationTitle);
    ASSERT_NE(first->Handle(), 0u);
    // Exit code 0 means the helper found this one instance and gave way to it.
    EXPECT_EQ(RunSecondInstance(), 0);
    EXPECT_TRUE(ActivationArrives(*first, 10000));
}

TEST_F(ClientDetectionTest, LoneInstanceRunsOn)
{
    // Look-alikes are no instance windows.
    windows.Make("TApplication", "ostrevan");
    windows.Make("tapplication", "Ostrevan");
    windows.Make("Ostrevan", "TApplication");
    // Exit code 1 means the helper found no instance, because none of these three windows matches
    // in both class and title.
    EXPECT_EQ(RunSecondInstance(), 1);
}

TEST_F(ClientDetectionTest, WithTwoOthersRunningNeitherIsActivated)
{
    const auto a = ApplicationWindow::Create(kApplicationTitle);
    const auto b = ApplicationWindow::Create(kApplicationTitle);
    // With two instances open, the helper still exits 1, as it does when there are none.
    EXPECT_EQ(RunSecondInstance(), 1);
    // The helper's requests, had it sent any, reached the server before it exited.
    EXPECT_FALSE(ActivationArrives(*a, 1000));
    // A zero timeout is enough because the wait on a already gave the requests time to arrive.
    EXPECT_FALSE(ActivationArrives(*b, 0));
}

TEST_F(ClientDetectionTest, ActivationSkipsTheOwnWindowAndCountingAccumulates)
{
    const auto own = ApplicationWindow::Create(kApplicationTitle);
    const auto other = ApplicationWindow::Create(kApplicationTitle);
    // Passing its own handle makes the call skip that window, so only the other one is asked.
    ActivateOtherInstance(own->Handle());
    EXPECT_TRUE(ActivationArrives(*other, 10000));
    EXPECT_FALSE(ActivationArrives(*own, 1000));

    EXPECT_EQ(CountInstances(), 2);
    // The two instances are counted again on top of the earlier total of 2.
    EXPECT_EQ(CountInstances(), 4);  // the count is never reset
}

}  // namespace
}  // namespace ostv
