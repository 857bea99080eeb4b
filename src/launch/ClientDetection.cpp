/*
 * Finds windows by walking the top-level windows with a callback: the game client's windows before
 * a launch, and this program's own instances at start-up. IsClientRunning and CountInstances keep
 * their results in file-scope variables that the callbacks set. GiveWayToOtherInstance combines
 * the count with ActivateOtherInstance, and StartClient hands an existing client path to the
 * caller's shell opener.
 */
#include "launch/ClientDetection.h"

#include "platform/ApplicationWindow.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/WindowWalk.h"

namespace ostv {

namespace {

bool clientRunning = false;
int instanceCount = 0;

bool IsInstanceWindow(const WindowInfo& w)
{
    return w.title == kApplicationTitle && w.className == kApplicationWindowClass;
}

}  // namespace

bool IsClientRunning(const Progress& progress)
{
    // Reset before each check because the callback only ever sets it to true; both walks share it,
    // so a match in either one makes the result true.
    clientRunning = false;
    const auto check = [&](const WindowInfo& w) {
        if (w.className == kClientWindowClass) {
            clientRunning = true;
            progress.Report("System_TheUOClientMustClosed");
        }
    };
    WalkTopLevelWindows(check);
    // Under Wine the client's X11 window is named after its program file, not its class.
    WalkWineWindows(check);
    return clientRunning;
}

int CountInstances()
{
    WalkTopLevelWindows([](const WindowInfo& w) {
        if (IsInstanceWindow(w))
            ++instanceCount;
    });
    return instanceCount;
}

void ActivateOtherInstance(std::uint64_t ownHandle)
{
    WalkTopLevelWindows([&](const WindowInfo& w) {
        if (IsInstanceWindow(w) && w.handle != ownHandle) {
            BringToForeground(w.handle);
            // Its application window is never shown; the other instance raises its main
            // window when asked.
            ApplicationWindow::RequestActivation(w.handle);
        }
    });
}

bool GiveWayToOtherInstance(std::uint64_t ownHandle)
{
    // Only exactly two means another instance to give way to: one is this process alone, and any
    // other count returns false without activating anything.
    if (CountInstances() != 2)
        return false;
    ActivateOtherInstance(ownHandle);
    return true;
}

void StartClient(const std::string& clientPath, const Progress& progress,
                 const std::function<void(const std::string&)>& shellOpen)
{
    if (!FileExists(clientPath)) {
        progress.Report("Patch_ClientNotFound");
        return;
    }
    if (shellOpen)
        shellOpen(PathBytes(Locate(clientPath)));
}

}  // namespace ostv
