/*
 * Hands a path or web address to the desktop without waiting for it. On Windows it goes to the
 * shell's open verb. On POSIX a file marked as a Windows program goes to Wine and everything else
 * to xdg-open, and Error is thrown with a user text when no starter is found or the start fails.
 */
#include "platform/ShellOpen.h"

#ifdef _WIN32

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <shellapi.h>

namespace ostv {

void ShellOpen(const std::string& pathOrUrl, const std::string& workingDirectory)
{
    ShellExecuteA(nullptr, "open", pathOrUrl.c_str(), nullptr,
                  workingDirectory.empty() ? nullptr : workingDirectory.c_str(), SW_SHOWNORMAL);
}

}  // namespace ostv

#else

#include <filesystem>

#include "platform/Error.h"
#include "platform/ProcessStart.h"
#include "platform/ProgramTexts.h"
#include "platform/Wine.h"

namespace ostv {

void ShellOpen(const std::string& pathOrUrl, const std::string& workingDirectory)
{
    // A relative path means one from here, wherever the program is started.
    std::string target = pathOrUrl;
    // Only names that exist are made absolute, so a web address passes unchanged; without a
    // working directory the child runs here and the relative path already fits.
    if (!workingDirectory.empty() && !target.empty() && target[0] != '/' && std::filesystem::exists(target))
        target = std::filesystem::absolute(target).string();

    std::string program;
    std::string problem;
    const bool windowsProgram = IsWindowsProgram(target);
    // The text is chosen by what was to start, and it names the caller's pathOrUrl rather than the
    // absolute form.
    auto failed = [&](const std::string& why) {
        return windowsProgram ? Tr(ProgramText::CannotStartProgram, {{"program", pathOrUrl}, {"problem", why}})
                              : Tr(ProgramText::CannotOpenDocument, {{"target", pathOrUrl}, {"problem", why}});
    };
    if (windowsProgram) {
        program = FindWine(problem);
    } else {
        program = FindProgram("xdg-open");
        if (program.empty())
            problem = Tr(ProgramText::XdgOpenMissing);
    }
    if (program.empty())
        throw Error(failed(problem));
    problem = StartDetached(program, {target}, workingDirectory);
    if (!problem.empty())
        throw Error(failed(problem));
}

}  // namespace ostv

#endif
