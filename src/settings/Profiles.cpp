#include "settings/Profiles.h"

namespace ostv {

std::string ProfileKey(int index, std::string_view suffix)
{
    return "Client#" + std::to_string(index) + std::string(suffix);
}

std::vector<Profile> ReadProfiles(const IniFile& settings)
{
    std::vector<Profile> out;
    for (int n = 0;; ++n) {
        Profile p;
        p.patch = settings.ReadString(kClientsSection, ProfileKey(n, "Patch"), "");
        if (p.patch.empty())
            break;
        p.account = settings.ReadString(kClientsSection, ProfileKey(n, "Account"), "");
        p.client = settings.ReadString(kClientsSection, ProfileKey(n, "Client"), "");
        p.shard = settings.ReadString(kClientsSection, ProfileKey(n, "Shard"), "");
        p.ip = settings.ReadString(kClientsSection, ProfileKey(n, "IP"), "");
        p.password = settings.ReadString(kClientsSection, ProfileKey(n, "PW"), "");
        out.push_back(std::move(p));
    }
    return out;
}

void WriteProfiles(IniFile& settings, const std::vector<Profile>& rows)
{
    settings.EraseSection(kClientsSection);
    int n = 0;
    for (const Profile& p : rows) {
        if (p.shard.empty())
            continue;
        settings.WriteString(kClientsSection, ProfileKey(n, "Account"), p.account);
        settings.WriteString(kClientsSection, ProfileKey(n, "Client"), p.client);
        settings.WriteString(kClientsSection, ProfileKey(n, "Patch"), p.patch);
        settings.WriteString(kClientsSection, ProfileKey(n, "Shard"), p.shard);
        settings.WriteString(kClientsSection, ProfileKey(n, "IP"), p.ip);
        settings.WriteString(kClientsSection, ProfileKey(n, "PW"), p.password);
        ++n;
    }
}

}  // namespace ostv
