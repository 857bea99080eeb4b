/*
 * Lists the windows of Wine programs by running a helper Windows executable under Wine and parsing
 * what it prints. WalkWineWindows returns without any visit when no wineserver runs for the
 * prefix. Otherwise it finds wine and the helper beside this program's executable, runs the helper
 * with Wine's debug output off, and demands exit status 0 plus the "end" marker. Each output line
 * holding a tab yields one WindowInfo built from its two unescaped halves. Any failure throws an
 * Error carrying the CannotCheckWineClient text with the reason.
 */
#include "platform/WindowWalk.h"

#include <filesystem>
#include <string_view>

#include <unistd.h>

#include "platform/Error.h"
#include "platform/ProcessStart.h"
#include "platform/ProgramTexts.h"
#include "platform/Wine.h"

namespace ostv {

namespace {

constexpr const char* kListerName = "ostv-wine-windows.exe";
constexpr int kListerTimeoutMs = 30000;

// The lister lies beside the program, in the build and installed alike.
std::string ListerPath()
{
    // If /proc/self/exe cannot be read, the path is empty and the result is the bare file name,
    // which the access check then resolves against the working directory.
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path() / kListerName).string();
}

std::string Unescaped(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash as the very last character has nothing to escape and is kept. For example
        // `a\tb` becomes a, tab, b; `\\` becomes one backslash; any other escaped character stands
        // for itself.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 't': out += '\t'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        default: out += text[i];
        }
    }
    return out;
}

Error CannotList(const std::string& reason)
{
    return Error(Tr(ProgramText::CannotCheckWineClient, {{"reason", reason}}));
}

}  // namespace

void WalkWineWindows(const std::function<void(const WindowInfo&)>& visit)
{
    if (!WineServerRunning(WinePrefix()))
        return;
    std::string problem;
    const std::string wine = FindWine(problem);
    if (wine.empty())
        throw CannotList(problem);
    const std::string lister = ListerPath();
    if (::access(lister.c_str(), R_OK) != 0)
        throw CannotList(lister + " is missing");

    const CapturedRun run = RunCapturing(wine, {lister}, {"WINEDEBUG=-all"}, "end", kListerTimeoutMs);
    if (!run.problem.empty())
        throw CannotList(run.problem);
    if (run.exitCode != 0 || !run.sawEndMarker)
        throw CannotList(lister + " ended with status " + std::to_string(run.exitCode));

    std::string_view rest = run.output;
    while (!rest.empty()) {
        const auto eol = rest.find('\n');
        const std::string_view line = rest.substr(0, eol);
        // When no newline is left, the whole rest is consumed, so a last line without a trailing
        // newline is still read and the loop ends.
        rest.remove_prefix(eol == std::string_view::npos ? rest.size() : eol + 1);
        const auto tab = line.find('\t');
        if (tab == std::string_view::npos)
            continue;
        visit(WindowInfo{0, Unescaped(line.substr(0, tab)), Unescaped(line.substr(tab + 1))});
    }
}

}  // namespace ostv
