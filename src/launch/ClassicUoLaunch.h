#pragma once
// The part of a launch that differs for ClassicUO: the patch set's folder of copies as the
// patch engine's target, the files ClassicUO is pointed at, and its settings.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "launch/ClassicUo.h"
#include "patch/PatchState.h"
#include "settings/Profiles.h"

namespace ostv {

// The state tags of a folder of copies, in that folder.
inline constexpr const char* kCopiesStateFile = "state.ini";

// Patches\Shards\<set>, and for "<OSI>" a folder that is never created: the originals need
// no copies.
std::string CopiesFolderOf(const GameDirectory& dir, const std::string& patchSetName);

// Creates the folder of copies when the set has one to write.
void PrepareCopiesFolder(const GameDirectory& dir, const std::string& patchSetName);

// Throws Error naming a copy that a running client holds (Windows) and that the run would
// replace or remove; nothing has been changed then.
void RefuseCopiesInUse(const PatchRun& run, const PatchFlags& flags);

// What ClassicUO reads instead of the game directory's data files: the copies of the groups
// marked in `copied` (by GroupId), else, where the game directory's own files are not in
// their original state, the saved originals.
std::vector<FileOverride> ClassicUoOverrides(const PatchRun& run, const std::array<bool, 4>& copied);
// The groups whose copies hold a patch set's version now: a tag other than "0" and every file.
std::array<bool, 4> CopiedGroups(const PatchRun& run);

// The settings file's text for `profile`, from the player's settings.json beside its
// program. Throws Error when that file cannot be read or is no JSON object.
std::string ClassicUoSettingsFor(const Profile& profile, const std::string& serverAddress,
                                 const GameDirectory& gameDirectory);

}  // namespace ostv
