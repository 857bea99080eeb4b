// The window walk against a real X server of the test's own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <poll.h>
#include <map>
#include <vector>

#include "XvfbServer.h"
#include "platform/ApplicationWindow.h"
#include "platform/WindowWalk.h"

namespace ostv {
namespace {

// Collects every window the walk reports, keyed by handle; if a handle came twice, emplace keeps
// the first entry.
std::map<std::uint64_t, WindowInfo> Walk()
{
    std::map<std::uint64_t, WindowInfo> seen;
    WalkTopLevelWindows([&](const WindowInfo& w) { seen.emplace(w.handle, w); });
    return seen;
}

// Member order matters: the server is built first and sets DISPLAY, which TestWindows then
// connects to, and in reverse order the windows disconnect before the server is stopped.
class WindowWalkTest : public ::testing::Test {
protected:
    test::XvfbServer server;
    test::TestWindows windows;
};

TEST_F(WindowWalkTest, ReadsTheClassPartOfWmClassAndTheTitle)
{
    struct Case {
        std::string className;
        std::optional<std::string> netWmName, wmName;
        std::string expectedTitle;
    };
    // The last case checks clipping: each text is read into 95 characters with room for the
    // terminator, so a 120-character title comes back as 94 characters.
    const std::vector<Case> cases = {
        {"Ultima Online", "UO - Britain", std::nullopt, "UO - Britain"},
        {"ultima online", std::nullopt, "lower case class", "lower case class"},
        {"Notepad", "Ultima Online", std::nullopt, "Ultima Online"},
        // _NET_WM_NAME wins over WM_NAME; WM_NAME serves when there is no other.
        {"Both", "net name", "old name", "net name"},
        {"Untitled", std::nullopt, std::nullopt, ""},
        // Each text is read into a 95-character buffer.
        {std::string(120, 'C'), std::string(120, 'T'), std::nullopt, std::string(94, 'T')},
    };
    std::vector<xcb_window_t> made;
    for (const Case& c : cases)
        made.push_back(windows.Make(c.className, c.netWmName, c.wmName));

    const auto seen = Walk();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Only the first 20 characters go into the trace, so the 120-character name does not flood
        // the output.
        SCOPED_TRACE(cases[i].className.substr(0, 20));
        const auto it = seen.find(made[i]);
        ASSERT_NE(it, seen.end());
        // substr(0, 94) changes only the long class name; the short ones are expected whole.
        EXPECT_EQ(it->second.className, cases[i].className.substr(0, 94));
        EXPECT_EQ(it->second.title, cases[i].expectedTitle);
    }
}

TEST_F(WindowWalkTest, FindsUnmappedWindowsAndForgetsDestroyedOnes)
{
    // The final false leaves this window unmapped, and the walk must still find it.
    const xcb_window_t hidden = windows.Make("Hidden", "never shown", std::nullopt, false);
    const xcb_window_t gone = windows.Make("Gone", "closed", std::nullopt);
    windows.Destroy(gone);
    const auto seen = Walk();
    EXPECT_EQ(seen.count(hidden), 1u);
    EXPECT_EQ(seen.count(gone), 0u);
}

TEST_F(WindowWalkTest, WindowThatVanishesDuringTheWalkEndsIt)
{
    // Root children come in stacking order, so creation order here.
    const xcb_window_t first = windows.Make("First", "1");
    // Destroying this window from inside the callback for first must end the walk: visited holds
    // first alone.
    const xcb_window_t vanishing = windows.Make("Vanishing", "2");
    const xcb_window_t after = windows.Make("After", "3");
    std::vector<std::uint64_t> visited;
    WalkTopLevelWindows([&](const WindowInfo& w) {
        visited.push_back(w.handle);
        if (w.handle == first)
            windows.Destroy(vanishing);
    });
    EXPECT_EQ(visited, std::vector<std::uint64_t>{first});
    // A fresh walk still finds the window after the vanished one, so an ended walk loses it only
    // for that walk.
    EXPECT_EQ(Walk().count(after), 1u);
}

TEST_F(WindowWalkTest, UnderAReparentingWindowManagerReadsTheClientInsideTheFrame)
{
    const xcb_window_t client = windows.MakeFramed("Ultima Online", "UO");
    const xcb_window_t plain = windows.Make("Plain", "unmanaged");
    const auto seen = Walk();
    ASSERT_EQ(seen.count(client), 1u);
    EXPECT_EQ(seen.at(client).className, "Ultima Online");
    EXPECT_EQ(seen.at(client).title, "UO");
    EXPECT_EQ(seen.at(plain).className, "Plain");
    // Two entries: the framed client, which is reported in place of its frame, and the plain
    // window; the decoration inside the frame adds none.
    EXPECT_EQ(seen.size(), 2u);  // one entry per top-level window, the frame's included
}

TEST_F(WindowWalkTest, ApplicationWindowIsAnUnmappedTApplicationWindowWithTheTitle)
{
    const auto app = ApplicationWindow::Create("Ostrevan");
    ASSERT_NE(app->Handle(), 0u);
    EXPECT_GE(app->EventFd(), 0);
    const auto seen = Walk();
    const auto it = seen.find(app->Handle());
    ASSERT_NE(it, seen.end());
    EXPECT_EQ(it->second.className, "TApplication");
    EXPECT_EQ(it->second.title, "Ostrevan");
    // No activation is pending before any request.
    EXPECT_FALSE(app->TakeActivationRequests());

    ApplicationWindow::RequestActivation(app->Handle());
    // Waits up to 10 s for the event descriptor to become readable after the request.
    pollfd p{app->EventFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    EXPECT_TRUE(app->TakeActivationRequests());
    // Taking the request clears it, so a second take finds nothing.
    EXPECT_FALSE(app->TakeActivationRequests());
}

// No XvfbServer here: first without DISPLAY, then with a display number the test takes to have no
// server.
TEST(WindowWalkWithoutDisplay, FindsNothingAndFailsNot)
{
    for (const char* display : {static_cast<const char*>(nullptr), ":9876"}) {
        if (display)
            ::setenv("DISPLAY", display, 1);
        else
            ::unsetenv("DISPLAY");
        ::setenv("OSTV_DEBUG", "1", 1);
        ::testing::internal::CaptureStderr();
        // With OSTV_DEBUG set, an empty walk writes a line to stderr saying it found nothing.
        EXPECT_TRUE(Walk().empty());
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("window walk finds nothing"), std::string::npos) << log;

        ::unsetenv("OSTV_DEBUG");
        ::testing::internal::CaptureStderr();
        // Without OSTV_DEBUG nothing at all reaches stderr: the window has handle 0 and descriptor
        // -1, and the calls with a made-up handle do nothing visible.
        const auto app = ApplicationWindow::Create("Ostrevan");
        EXPECT_EQ(app->Handle(), 0u);
        EXPECT_EQ(app->EventFd(), -1);
        EXPECT_FALSE(app->TakeActivationRequests());
        BringToForeground(1234);
        ApplicationWindow::RequestActivation(1234);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

}  // namespace
}  // namespace ostv
