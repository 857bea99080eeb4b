#include "platform/WindowWalk.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <exception>

namespace ostv {

namespace {

struct Walk {
    const std::function<void(const WindowInfo&)>* visit;
    std::exception_ptr error;
};

BOOL CALLBACK VisitWindow(HWND hwnd, LPARAM param)
{
    auto* walk = reinterpret_cast<Walk*>(param);
    // A window without an owning thread has gone meanwhile: the walk ends here.
    if (GetWindowThreadProcessId(hwnd, nullptr) == 0)
        return FALSE;
    char className[kWindowTextBuffer] = {};
    char title[kWindowTextBuffer] = {};
    GetClassNameA(hwnd, className, static_cast<int>(sizeof className));
    GetWindowTextA(hwnd, title, static_cast<int>(sizeof title));
    try {
        (*walk->visit)(WindowInfo{reinterpret_cast<std::uintptr_t>(hwnd), className, title});
    } catch (...) {
        // Exceptions must not cross the system's callback frames.
        walk->error = std::current_exception();
        return FALSE;
    }
    return TRUE;
}

}  // namespace

void WalkTopLevelWindows(const std::function<void(const WindowInfo&)>& visit)
{
    Walk walk{&visit, nullptr};
    EnumWindows(VisitWindow, reinterpret_cast<LPARAM>(&walk));
    if (walk.error)
        std::rethrow_exception(walk.error);
}

// Wine's windows are Windows' own here, and the walk above already meets them.
void WalkWineWindows(const std::function<void(const WindowInfo&)>&) {}

void BringToForeground(std::uint64_t handle)
{
    SetForegroundWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle)));
}

}  // namespace ostv
