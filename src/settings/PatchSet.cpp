/*
 * Opens patch set files, reads their auto-update keys, and lists the patch set names found in the
 * game directory's patches folder.
 */
#include "settings/PatchSet.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace ostv {

IniFile OpenPatchSet(const GameDirectory& dir, const std::string& name)
{
    return IniFile(dir.PatchSetFile(name));
}

PatchSetUpdate ReadPatchSetUpdate(const IniFile& patchSet)
{
    constexpr const char* kSection = "AutoUpdate";
    return PatchSetUpdate{patchSet.ReadBool(kSection, "AutoUpdate", false), patchSet.ReadString(kSection, "Info", "")};
}

std::vector<std::string> ListPatchSetNames(const GameDirectory& dir)
{
    std::vector<std::string> names;
    for (const DirectoryEntry& e : ListDirectory(dir.PatchesFolder())) {
        // Names shorter than four bytes cannot end in ".ini"; the suffix test ignores case, so
        // "a.INI" is listed as "A".
        if (e.isDirectory || e.isHidden || e.name.size() < 4)
            continue;
        if (!EqualsNoCase(std::string_view(e.name).substr(e.name.size() - 4), ".ini"))
            continue;
        names.push_back(ToUpperAscii(e.name.substr(0, e.name.size() - 4)));
    }
    // Sorting comes after upper-casing, so the order does not depend on how the names are cased on
    // disk.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace ostv
