/*
 * Maps Profile records onto numbered keys of [Clients]: profile n lives in Client#nAccount through
 * Client#nPW, and a list is read by counting up from 0 until a profile's Patch key reads empty.
 */
#include "settings/Profiles.h"

namespace ostv {

namespace {

constexpr const char* kClients = "Clients";

// "Client#" + index in decimal + suffix: Key(12, "Patch") is "Client#12Patch".
std::string Key(int index, std::string_view suffix)
{
    return "Client#" + std::to_string(index) + std::string(suffix);
}

}  // namespace

Profile ReadProfile(const IniFile& settings, int n, std::string_view patchDefault)
{
    Profile p;
    p.account = settings.ReadString(kClients, Key(n, "Account"), "");
    p.client = settings.ReadString(kClients, Key(n, "Client"), "");
    p.patch = settings.ReadString(kClients, Key(n, "Patch"), patchDefault);
    p.shard = settings.ReadString(kClients, Key(n, "Shard"), "");
    p.ip = settings.ReadString(kClients, Key(n, "IP"), "");
    p.password = settings.ReadString(kClients, Key(n, "PW"), "");
    return p;
}

std::vector<Profile> ReadProfiles(const IniFile& settings)
{
    std::vector<Profile> out;
    // Patch is read once for this test and again inside ReadProfile; a gap in the numbering ends
    // the list, so profiles stored after the gap are never read.
    for (int n = 0; !settings.ReadString(kClients, Key(n, "Patch"), "").empty(); ++n)
        out.push_back(ReadProfile(settings, n));
    return out;
}

std::vector<Profile> ReadUsableProfiles(const IniFile& settings)
{
    std::vector<Profile> profiles = ReadProfiles(settings);
    if (profiles.size() > static_cast<std::size_t>(kMaxProfiles))
        profiles.resize(kMaxProfiles);
    return profiles;
}

void WriteProfiles(IniFile& settings, const std::vector<Profile>& rows)
{
    // The section is erased first so keys from a longer earlier list do not linger; n grows only
    // for kept rows, so the stored numbers stay 0, 1, 2 and so on without gaps, which ReadProfiles
    // needs in order to find them all.
    settings.EraseSection(kClients);
    int n = 0;
    for (const Profile& p : rows) {
        if (p.shard.empty())
            continue;
        settings.WriteString(kClients, Key(n, "Account"), p.account);
        settings.WriteString(kClients, Key(n, "Client"), p.client);
        settings.WriteString(kClients, Key(n, "Patch"), p.patch);
        settings.WriteString(kClients, Key(n, "Shard"), p.shard);
        settings.WriteString(kClients, Key(n, "IP"), p.ip);
        settings.WriteString(kClients, Key(n, "PW"), p.password);
        ++n;
    }
}

}  // namespace ostv
