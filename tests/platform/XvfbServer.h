#pragma once
// A private X server for one test, on a display number it picks itself, and test windows
// made on it with libxcb.
#include <xcb/xcb.h>

#include <optional>
#include <string>
#include <sys/types.h>

namespace ostv::test {

class XvfbServer {
public:
    // Starts Xvfb and points DISPLAY at it; throws std::runtime_error when it cannot start.
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Windows of another program, as the walk would meet them. They vanish with the object.
class TestWindows {
public:
    TestWindows();  // connects to DISPLAY; throws when it cannot
    ~TestWindows();
    TestWindows(const TestWindows&) = delete;
    TestWindows& operator=(const TestWindows&) = delete;

    // WM_CLASS is instance NUL class NUL; a title set only when given.
    xcb_window_t Make(const std::string& className, std::optional<std::string> netWmName,
                      std::optional<std::string> wmName = std::nullopt, bool map = true);
    void Destroy(xcb_window_t w);
    // As a reparenting window manager leaves a client: a frame without WM_CLASS holding the
    // client window, which the manager marks with WM_STATE. Returns the client window.
    xcb_window_t MakeFramed(const std::string& className, const std::string& title);

private:
    void Sync();
    xcb_atom_t Atom(const char* name);
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
};

}  // namespace ostv::test
