/*
 * Starts a private Xvfb for one test and makes windows on it through a separate xcb connection.
 * XvfbServer spawns Xvfb with -displayfd, reads the display number it writes back through a pipe,
 * and sets DISPLAY, so TestWindows and the code under test, both connecting with a null display
 * name, reach that server; its destructor stops and reaps the process. TestWindows must therefore
 * be made after an XvfbServer. Each of its calls that creates or destroys windows ends with a
 * round trip, so another connection already sees the change when the call returns.
 */
#include "XvfbServer.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostv::test {

XvfbServer::XvfbServer()
{
    int fds[2];
    // Xvfb writes its display number into the write end of this pipe, and the test reads it from
    // the read end.
    if (::pipe(fds) != 0)
        throw std::runtime_error("Xvfb: cannot make a pipe");
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    // The write end is not close-on-exec, so Xvfb inherits it under the same number, which is
    // passed as the -displayfd argument.
    std::string fdText = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fdText.c_str(), "-nolisten", "tcp", "-noreset",
                          "-screen", "0", "640x480x24", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Its chatter would drown the test's own output, and a server that outlives a crashed
    // test must not hold ctest's pipe.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // posix_spawnp searches PATH and returns an error number rather than setting errno, which is
    // why rc goes to strerror.
    const int rc = ::posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        pid_ = -1;
        throw std::runtime_error(std::string("cannot start Xvfb (is the xvfb package installed?): ") + std::strerror(rc));
    }
    // Xvfb writes the display number it chose once it accepts connections.
    std::string number;
    // Reads one character at a time until a newline, end of file, an error, or 30 s without data;
    // for example "99\n" gives display ":99".
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        if (::poll(&p, 1, 30000) <= 0)
            break;
        char ch;
        if (::read(fds[0], &ch, 1) != 1 || ch == '\n')
            break;
        number.push_back(ch);
    }
    ::close(fds[0]);
    // Without a number the server is stopped and reaped before throwing, so no stray Xvfb is left
    // behind.
    if (number.empty()) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        throw std::runtime_error("Xvfb started but named no display within 30 s");
    }
    // DISPLAY is set for the whole process, so everything after this connects to the private
    // server.
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
}

XvfbServer::~XvfbServer()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        // waitpid is retried after a signal interrupts it, so the server is reaped before the
        // object is gone.
        while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
}

TestWindows::TestWindows()
{
    int screen = 0;
    // A null display name makes xcb use DISPLAY.
    c_ = xcb_connect(nullptr, &screen);
    // xcb_connect hands back a connection object even on failure, and that object must still be
    // disconnected.
    if (xcb_connection_has_error(c_)) {
        xcb_disconnect(c_);
        c_ = nullptr;
        throw std::runtime_error("cannot connect to the test's X server");
    }
    // The root window of the first screen.
    root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
}

TestWindows::~TestWindows()
{
    if (c_)
        xcb_disconnect(c_);
}

// GetInputFocus is a request with a reply; once the reply comes, the server has handled every
// earlier request on this connection.
void TestWindows::Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

xcb_window_t TestWindows::Make(const std::string& className, std::optional<std::string> netWmName,
                               std::optional<std::string> wmName, bool map)
{
    const xcb_window_t w = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, root_, 10, 10, 100, 50, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    // WM_CLASS is two NUL-terminated strings; for "Plain" that is 8 + 1 + 5 + 1 = 15 bytes.
    const std::string wmClass = "instance" + std::string(1, '\0') + className + std::string(1, '\0');
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    if (netWmName)
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, Atom("_NET_WM_NAME"), Atom("UTF8_STRING"), 8,
                            static_cast<std::uint32_t>(netWmName->size()), netWmName->data());
    if (wmName)
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(wmName->size()), wmName->data());
    if (map)
        xcb_map_window(c_, w);
    Sync();
    return w;
}

xcb_atom_t TestWindows::Atom(const char* name)
{
    // only_if_exists is 0, so the server creates the atom when it is new; when no reply comes, the
    // result is XCB_ATOM_NONE.
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

xcb_window_t TestWindows::MakeFramed(const std::string& className, const std::string& title)
{
    // The frame is the root child and has no WM_CLASS, so only the client inside it carries the
    // class and title.
    const xcb_window_t frame = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, frame, root_, 0, 0, 120, 80, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_window_t decoration = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, decoration, frame, 0, 0, 120, 20, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_window_t client = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, client, frame, 0, 20, 120, 60, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const std::string wmClass = "instance" + std::string(1, '\0') + className + std::string(1, '\0');
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, client, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<std::uint32_t>(title.size()), title.data());
    // WM_STATE has the WM_STATE atom as its own type and holds two 32-bit values.
    const std::uint32_t state[2] = {1, 0};  // NormalState, no icon window
    const xcb_atom_t wmState = Atom("WM_STATE");
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, client, wmState, wmState, 32, 2, state);
    // The children are mapped first and become viewable once the frame is mapped.
    xcb_map_window(c_, client);
    xcb_map_window(c_, decoration);
    xcb_map_window(c_, frame);
    Sync();
    return client;
}

void TestWindows::Destroy(xcb_window_t w)
{
    // The round trip makes the destruction visible to the walk's own connection before the next
    // step.
    xcb_destroy_window(c_, w);
    Sync();
}

}  // namespace ostv::test
