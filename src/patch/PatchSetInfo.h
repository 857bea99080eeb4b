#pragma once
// What a patch set file says, read in one place: the update switch and address, the shard's
// name, address and version text, the four patch flags and the wanted state tags.
#include <array>
#include <string>

#include "patch/FileGroups.h"
#include "settings/IniFile.h"

namespace ostv {

struct PatchSetInfo {
    bool autoUpdate = false;
    std::string updateInfoAddress;
    std::string shardName;
    std::string serverAddress;
    std::string versionText;
    PatchFlags flags;
    std::array<std::string, kGroupCount> wantedTags;  // by GroupId

    const std::string& WantedTag(GroupId id) const { return wantedTags[static_cast<std::size_t>(id)]; }
};

// A missing file reads every key as its default.
PatchSetInfo ReadPatchSetInfo(const IniFile& patchSet);
std::string ReadWantedTag(const IniFile& patchSet, const FileGroup& group);

}  // namespace ostv
