/*
 * Reads the patch set's [Custom] section into one PatchSetInfo, strings defaulting to empty and
 * flags to false.
 */
#include "patch/PatchSetInfo.h"

#include "settings/SettingsFile.h"

namespace ostv {

PatchSetInfo ReadPatchSetInfo(const IniFile& patchSet)
{
    PatchSetInfo info;
    info.update = ReadPatchSetUpdate(patchSet);
    info.shardName = patchSet.ReadString(kCustomSection, "ShardName", "");
    // Each group's flag is set through that group's member pointer, under that group's own key.
    for (const FileGroup& g : kFileGroups)
        info.flags.*g.patchFlag = patchSet.ReadBool(kCustomSection, g.patchFlagKey, false);
    info.serverAddress = patchSet.ReadString(kCustomSection, "IP", "");
    info.versionText = patchSet.ReadString(kCustomSection, "Version", "");
    return info;
}

}  // namespace ostv
