#pragma once
// The desktop's top-level windows, as the client-running and single-instance checks see them.
#include <cstdint>
#include <functional>
#include <string>

namespace ostv {

struct WindowInfo {
    std::uint64_t handle;   // HWND on Windows, the client window's id on X11
    std::string className;  // X11: the class part of WM_CLASS
    std::string title;      // X11: _NET_WM_NAME, else WM_NAME
};

// Class name and title are each read into a buffer of this size (terminator included).
inline constexpr std::size_t kWindowTextBuffer = 95;

// Visits every top-level window in the system's order. A window that vanishes while it is
// looked at ends the walk. With no display the walk visits nothing (a debug line on stderr
// when OSTV_DEBUG is set).
void WalkTopLevelWindows(const std::function<void(const WindowInfo&)>& visit);

// The top-level windows of the programs that Wine runs in the prefix a program started from
// here runs in (WINEPREFIX, else ~/.wine), with their Win32 class names and titles: X11 does
// not carry the class. A Windows helper program run with that Wine lists them. Visits nothing
// when that prefix's wineserver is not running (no Wine window can exist, and nothing is
// started), and nothing on Windows. Throws Error when the windows cannot be listed.
void WalkWineWindows(const std::function<void(const WindowInfo&)>& visit);

// Asks the window system to make the window the foreground window; the outcome is ignored.
void BringToForeground(std::uint64_t handle);

}  // namespace ostv
