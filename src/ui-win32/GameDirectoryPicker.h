#pragma once
// The folder picker of a start from the desktop menu (--choose-game-dir): asks until the
// user picks a folder with uo.exe or gives up.
#include <optional>
#include <string>

namespace ostv::win32 {

// The chosen directory as the core's bytes; none when the user gives up.
std::optional<std::string> PickGameDirectory();

}  // namespace ostv::win32
