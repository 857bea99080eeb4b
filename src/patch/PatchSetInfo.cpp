#include "patch/PatchSetInfo.h"

#include "patch/PatchState.h"
#include "settings/SettingsFile.h"

namespace ostv {

namespace {
constexpr const char* kAutoUpdateSection = "AutoUpdate";
}

std::string ReadWantedTag(const IniFile& patchSet, const FileGroup& group)
{
    return patchSet.ReadString(kCustomSection, group.stateKey, kUnpatchedTag);
}

PatchSetInfo ReadPatchSetInfo(const IniFile& patchSet)
{
    PatchSetInfo info;
    info.autoUpdate = patchSet.ReadBool(kAutoUpdateSection, "AutoUpdate", false);
    info.updateInfoAddress = patchSet.ReadString(kAutoUpdateSection, "Info", "");
    info.shardName = patchSet.ReadString(kCustomSection, "ShardName", "");
    for (const FileGroup& g : kFileGroups)
        info.flags.*g.patchFlag = patchSet.ReadBool(kCustomSection, g.patchFlagKey, false);
    info.serverAddress = patchSet.ReadString(kCustomSection, "IP", "");
    info.versionText = patchSet.ReadString(kCustomSection, "Version", "");
    for (const FileGroup& g : kFileGroups)
        info.wantedTags[static_cast<std::size_t>(g.id)] = ReadWantedTag(patchSet, g);
    return info;
}

}  // namespace ostv
