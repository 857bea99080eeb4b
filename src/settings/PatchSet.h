#pragma once
// Patch set files: Patches\<name>.ini beside the patch files of the set.
#include <string>
#include <string_view>
#include <vector>

#include "settings/GameDirectory.h"
#include "settings/IniFile.h"

namespace ostv {

// The name that stands for the game's own unpatched files; it has no files.
inline constexpr const char* kOsiPatchSet = "<OSI>";
inline bool IsOsiPatchSet(std::string_view name) { return name == kOsiPatchSet; }

// Opening never fails: a missing file reads every key as its default.
IniFile OpenPatchSet(const GameDirectory& dir, const std::string& name);

// Whether a patch set brings itself up to date, and from where: [AutoUpdate] AutoUpdate and
// Info of its file, read once by the launch and handed to the update.
struct PatchSetUpdate {
    bool enabled = false;
    std::string infoAddress;  // the information file's URL, used unchanged
};
PatchSetUpdate ReadPatchSetUpdate(const IniFile& patchSet);

// One upper-case name per file matching Patches\*.ini (without its ".ini"); directories and
// hidden files are left out. Sorted.
std::vector<std::string> ListPatchSetNames(const GameDirectory& dir);

}  // namespace ostv
