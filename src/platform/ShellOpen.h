#pragma once
// The shell's "open" verb on a path or web address. Never waits for the started program,
// which inherits the current directory; the outcome is ignored.
#include <string>

namespace ostv {

void ShellOpen(const std::string& pathOrUrl);

}  // namespace ostv
