#pragma once
// Patch set files: Patches\<name>.ini beside the patch files of the set.
#include <string>
#include <vector>

#include "settings/IniFile.h"

namespace ostv {

// The name that stands for the game's own unpatched files; it has no files.
inline constexpr const char* kOsiPatchSet = "<OSI>";

// Opening never fails: a missing file reads every key as its default.
IniFile OpenPatchSet(const std::string& appDir, const std::string& name);

// One upper-case name per file matching Patches\*.ini (without its ".ini"); directories and
// hidden files are left out. Sorted.
std::vector<std::string> ListPatchSetNames(const std::string& appDir);

}  // namespace ostv
