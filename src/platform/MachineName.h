#pragma once
// The machine's name as .NET programs see it (Environment.MachineName): the computer name
// on Windows, on other systems the host name up to its first dot.
#include <string>

namespace ostv {

// Empty when the system gives none.
std::string MachineName();

}  // namespace ostv
