#include "platform/ShellOpen.h"

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

namespace ostv {

void ShellOpen(const std::string& pathOrUrl)
{
    ShellExecuteA(nullptr, "open", pathOrUrl.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace ostv

#else

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostv {

namespace {

std::string FindProgram(std::string_view name)
{
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + std::string(name);
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

}  // namespace

void ShellOpen(const std::string& pathOrUrl)
{
    // Everything the children need is made here: after fork only async-signal-safe calls.
    const std::string program = FindProgram("xdg-open");
    if (program.empty())
        return;
    std::string arg0 = "xdg-open";
    std::string arg1 = pathOrUrl;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};

    // Double fork: the started program belongs to no one here, so it never becomes our
    // zombie, and we wait only for the short-lived middle child.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::setsid();
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::execve(program.c_str(), argv, environ);
            ::_exit(127);
        }
        ::_exit(opener < 0 ? 1 : 0);
    }
    if (middle < 0)
        return;
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace ostv

#endif
