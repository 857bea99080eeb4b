#pragma once
// The commands that run without a window: --list and --launch (with --dry-run).
#include <string>

#include "app/CommandLine.h"
#include "settings/GameDirectory.h"

namespace ostv {

// `langPack` is the language pack to load for a launch. Returns the exit status.
int RunConsoleCommand(const CommandLine& commandLine, const GameDirectory& gameDir, const std::string& langPack);

}  // namespace ostv
