#pragma once
// The command line of ostv-mkpatch: `create`, `check` and `publish`.
#include <ostream>
#include <string>
#include <vector>

namespace ostv::mkpatch {

// Exit status: 0 done (for check: no errors), 1 failed (for check: errors found),
// 2 usage error. `args` without the program name.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ostv::mkpatch
