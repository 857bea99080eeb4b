#pragma once
// Starting a native program directly: no shell, no Wine, in a working directory of its
// own, not waited for and never left as our zombie.
#include <string>
#include <vector>

namespace ostv {

// Returns an empty text when the program was started, else the reason it could not be.
// Windows: CreateProcess with each argument quoted as the C runtime reads it.
std::string StartProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workingDirectory);

}  // namespace ostv
