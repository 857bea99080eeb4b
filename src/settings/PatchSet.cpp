#include "settings/PatchSet.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Paths.h"

namespace ostv {

IniFile OpenPatchSet(const std::string& appDir, const std::string& name)
{
    return IniFile(JoinPath(appDir, "Patches\\" + name + ".ini"));
}

std::vector<std::string> ListPatchSetNames(const std::string& appDir)
{
    std::vector<std::string> names;
    for (const DirectoryEntry& e : ListDirectory(JoinPath(appDir, "Patches"))) {
        if (e.isDirectory || e.isHidden || e.name.size() < 4)
            continue;
        if (!EqualsNoCase(std::string_view(e.name).substr(e.name.size() - 4), ".ini"))
            continue;
        names.push_back(ToUpperAscii(e.name.substr(0, e.name.size() - 4)));
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace ostv
