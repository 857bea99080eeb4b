#pragma once
// The shell's "open" verb on a path or web address. Never waits for the started program,
// which runs in `workingDirectory` (empty: it inherits ours).
//
// On Linux a Windows program (a file that begins with "MZ") is started with Wine (see
// FindWine), in the Wine prefix of our environment; anything else goes to xdg-open. Where
// Windows' shell would show its own error box, this throws Error naming the path and the
// reason: no Wine or no xdg-open, or a start that fails.
#include <string>

namespace ostv {

void ShellOpen(const std::string& pathOrUrl, const std::string& workingDirectory = {});

}  // namespace ostv
