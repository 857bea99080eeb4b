// Client-running and single-instance checks against real Win32 windows made by the test
// (under Wine they need an X display; tools/windows-tests.sh starts Xvfb).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "launch/ClientDetection.h"
#include "platform/ApplicationWindow.h"
#include "platform/WindowWalk.h"

namespace ostv {
namespace {

// Top-level windows of any class; destroyed, and their classes unregistered, at the end.
// Class names are matched without regard to case by the system, so one set of windows
// must not hold two spellings of a class.
class TestWindows {
public:
    // Windows are destroyed before their classes are unregistered, since Win32 refuses to
    // unregister a class while windows of it still exist.
    ~TestWindows()
    {
        for (const HWND h : made_)
            ::DestroyWindow(h);
        for (const std::string& c : classes_)
            ::UnregisterClassA(c.c_str(), ::GetModuleHandleA(nullptr));
    }

    // RegisterClassA fails for a class that is already registered. A second window of the same
    // class then reuses the registration, and only classes registered here are recorded for
    // unregistering.
    HWND Make(const std::string& cls, const std::string& title)
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ::DefWindowProcA;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.lpszClassName = cls.c_str();
        if (::RegisterClassA(&wc))
            classes_.insert(cls);
        const HWND h = ::CreateWindowExA(0, cls.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                                         nullptr, wc.hInstance, nullptr);
        // EXPECT rather than ASSERT, since this function returns a value. The null handle is still
        // recorded and passed back.
        EXPECT_NE(h, nullptr) << "no window of class " << cls << " (error " << ::GetLastError() << ")";
        made_.push_back(h);
        return h;
    }

private:
    std::vector<HWND> made_;
    std::set<std::string> classes_;
};

struct Recorder {
    test::RecordingView view;
    MessageList box{&view};
    Gauge gauge{&view};
    test::NameTexts texts;
    Progress progress{box, gauge, texts};
};

// Converts a window handle to the integer form held in WindowInfo::handle, so the two can be
// compared.
std::uint64_t Id(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

TEST(ClientDetectionWin32, TheWalkReadsClassAndTitleInto95CharacterBuffers)
{
    TestWindows windows;
    // Both strings are far longer than the 95-character buffers, so the walk must cut them.
    const std::string longClass = "Ultima Online " + std::string(120, 'c');
    const std::string longTitle(200, 't');
    const HWND plain = windows.Make("Ultima Online", "Britain");
    const HWND cut = windows.Make(longClass, longTitle);

    std::vector<WindowInfo> seen;
    WalkTopLevelWindows([&](const WindowInfo& w) { seen.push_back(w); });
    auto find = [&](HWND h) { return std::find_if(seen.begin(), seen.end(), [&](auto& w) { return w.handle == Id(h); }); };
    ASSERT_NE(find(plain), seen.end());
    EXPECT_EQ(find(plain)->className, "Ultima Online");
    EXPECT_EQ(find(plain)->title, "Britain");
    ASSERT_NE(find(cut), seen.end());
    // A 95-character buffer holds 94 characters plus the terminating NUL, hence substr(0, 94).
    EXPECT_EQ(find(cut)->className, longClass.substr(0, 94));
    EXPECT_EQ(find(cut)->title, longTitle.substr(0, 94));
}

// The first walk only learns the order in which the system lists the two windows. The second walk
// destroys the later one while it stands at the earlier one.
TEST(ClientDetectionWin32, AWindowThatVanishesDuringTheWalkIsNotReported)
{
    TestWindows windows;
    const HWND a = windows.Make("Ultima Online", "a");
    const HWND b = windows.Make("Ultima Online", "b");
    std::vector<std::uint64_t> order;
    WalkTopLevelWindows([&](const WindowInfo& w) { order.push_back(w.handle); });
    const auto ia = std::find(order.begin(), order.end(), Id(a));
    const auto ib = std::find(order.begin(), order.end(), Id(b));
    ASSERT_TRUE(ia != order.end() && ib != order.end());
    const HWND first = ia < ib ? a : b;
    const HWND later = ia < ib ? b : a;

    // The later one goes while the walk stands at the first.
    std::vector<std::uint64_t> seen;
    WalkTopLevelWindows([&](const WindowInfo& w) {
        seen.push_back(w.handle);
        if (w.handle == Id(first))
            ::DestroyWindow(later);
    });
    // Windows hands the vanished handle to the walk, which ends there; Wine's EnumWindows
    // skips vanished windows itself and goes on. Either way nothing of it is reported.
    const auto stop = std::find(order.begin(), order.end(), Id(later));
    // Expected result for Wine: the full order with only the destroyed handle removed.
    std::vector<std::uint64_t> skipped = order;
    skipped.erase(skipped.begin() + (stop - order.begin()));
    // The check accepts either behaviour: the walk stops before the vanished window, or it skips
    // that window and goes on.
    EXPECT_TRUE(seen == std::vector<std::uint64_t>(order.begin(), stop) || seen == skipped);
}

TEST(ClientDetectionWin32, OneLinePerWindowOfExactlyTheClientClass)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> windows;  // class, title
        std::size_t lines;
    };
    // Unlike the X test, the look-alikes hold no "Ultima" class, and the mixed case uses Notepad.
    // Class names are case-insensitive here, so "ultima online" and "Ultima Online" cannot both
    // exist in one set of windows.
    const std::vector<Case> cases = {
        {"no window", {}, 0},
        {"one client", {{"Ultima Online", "anything"}}, 1},
        {"two clients", {{"Ultima Online", "A"}, {"Ultima Online", ""}}, 2},
        {"look-alikes", {{"ultima online", "Ultima Online"}, {"Notepad", "Ultima Online"}, {"Ultima Online ", "x"}}, 0},
        {"client among others", {{"Notepad", "x"}, {"Ultima Online", "x"}, {"TApplication", "Ostrevan"}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh windows and a fresh Recorder per case. The destructors remove the windows and
        // unregister the classes before the next case registers its own spellings.
        TestWindows windows;
        for (const auto& [cls, title] : c.windows)
            windows.Make(cls, title);
        Recorder rec;
        EXPECT_EQ(IsClientRunning(rec.progress), c.lines > 0);
        EXPECT_EQ(rec.box.Lines(), std::vector<std::string>(c.lines, "System_TheUOClientMustClosed"));
    }
}

// Runs the helper as a second instance and returns its exit code.
DWORD RunSecondInstance()
{
    // Codes 100, 101 and 102 mark a path failure, a start failure and a timeout, so they never mix
    // with the helper's own 0 or 1.
    char path[MAX_PATH];
    if (::GetFullPathNameA(OSTV_INSTANCE_HELPER, sizeof path, path, nullptr) == 0)
        return 100;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    // The command line starts with the quoted program path as its first token. data() gives a
    // writable buffer, since CreateProcessA may change the command-line text.
    std::string commandLine = std::string("\"") + path + "\"";
    if (!::CreateProcessA(path, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return 101;
    DWORD code = 102;
    // After 30 seconds without an exit, the code stays 102. The process is not ended; only its
    // handles are closed.
    if (::WaitForSingleObject(pi.hProcess, 30000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return code;
}

bool ActivationArrives(ApplicationWindow& app, int timeoutMs)
{
    // Requests are checked once before the first sleep, so a timeout of 0 still checks once. A
    // timeout of 500 allows 26 checks, 20 ms apart.
    for (int waited = 0;; waited += 20) {
        if (app.TakeActivationRequests())
            return true;
        if (waited >= timeoutMs)
            return false;
        ::Sleep(20);
    }
}

TEST(ClientDetectionWin32, SecondInstanceActivatesTheFirstAndGivesWay)
{
    const auto first = ApplicationWindow::Create(kApplicationTitle);
    ASSERT_NE(first->Handle(), 0u);
    EXPECT_EQ(RunSecondInstance(), 0u);
    EXPECT_TRUE(ActivationArrives(*first, 10000));
}

TEST(ClientDetectionWin32, LoneInstanceRunsOn)
{
    // Look-alikes are no instance windows.
    TestWindows windows;
    windows.Make("TApplication", "ostrevan");
    windows.Make("Ostrevan", "TApplication");
    EXPECT_EQ(RunSecondInstance(), 1u);
}

TEST(ClientDetectionWin32, WithTwoOthersRunningNeitherIsActivated)
{
    const auto a = ApplicationWindow::Create(kApplicationTitle);
    const auto b = ApplicationWindow::Create(kApplicationTitle);
    EXPECT_EQ(RunSecondInstance(), 1u);
    EXPECT_FALSE(ActivationArrives(*a, 500));
    // A zero timeout suffices, since the 500 ms wait on a already gave any request time to arrive.
    EXPECT_FALSE(ActivationArrives(*b, 0));
}

TEST(ClientDetectionWin32, ActivationSkipsTheOwnWindowAndCountingAccumulates)
{
    const auto own = ApplicationWindow::Create(kApplicationTitle);
    const auto other = ApplicationWindow::Create(kApplicationTitle);
    ActivateOtherInstance(own->Handle());
    EXPECT_TRUE(ActivationArrives(*other, 10000));
    // The own window was skipped, so nothing arrives for it.
    EXPECT_FALSE(ActivationArrives(*own, 500));

    EXPECT_EQ(CountInstances(), 2);
    EXPECT_EQ(CountInstances(), 4);  // the count is never reset
}

}  // namespace
}  // namespace ostv
