#pragma once
// A launch plan in words, for --dry-run: what would be saved, which file groups would be
// left, installed (from which files), restored or copied from the base files, what would be
// written to login.cfg and uo.cfg, and whether the client would start.
#include <string>
#include <vector>

#include "launch/LaunchPlan.h"
#include "settings/GameDirectory.h"

namespace ostv {

// Lines in the core's 8-bit texts; paths relative to `gameDir` where they lie in it.
std::vector<std::string> DescribeLaunchPlan(const LaunchPlan& plan, const GameDirectory& gameDir);

}  // namespace ostv
