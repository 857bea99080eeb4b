#pragma once
// What a patch set file says, read in one place: the update switch and address, the shard's
// name, address and version text and the four patch flags.
#include <string>

#include "patch/FileGroups.h"
#include "settings/IniFile.h"
#include "settings/PatchSet.h"

namespace ostv {

struct PatchSetInfo {
    PatchSetUpdate update;
    std::string shardName;
    std::string serverAddress;
    std::string versionText;
    PatchFlags flags;
};

// A missing file reads every key as its default.
PatchSetInfo ReadPatchSetInfo(const IniFile& patchSet);

}  // namespace ostv
