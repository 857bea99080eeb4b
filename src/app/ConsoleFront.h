#pragma once
// The commands that run without a window: --list and --launch (with --dry-run).
#include <string>

#include "app/CommandLine.h"

namespace ostv {

// `gameDir` ends in a separator; `langPack` is the language pack to load for a launch.
// Returns the exit status.
int RunConsoleCommand(const CommandLine& commandLine, const std::string& gameDir, const std::string& langPack);

}  // namespace ostv
