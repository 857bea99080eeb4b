#pragma once
// The client profiles in [Clients] of ostv.ini, read and written as whole records.
#include <string>
#include <string_view>
#include <vector>

#include "settings/IniFile.h"

namespace ostv {

// The main window has a button for this many profiles.
inline constexpr int kMaxProfiles = 30;

struct Profile {
    std::string account;
    std::string client;
    std::string patch;
    std::string shard;
    std::string ip;
    std::string password;  // stored, scrambled form
};

// Profile `n` as stored; every missing key reads as empty, the patch set as `patchDefault`.
Profile ReadProfile(const IniFile& settings, int n, std::string_view patchDefault = "");

// The profiles 0, 1, ... up to the first whose patch set key reads empty.
std::vector<Profile> ReadProfiles(const IniFile& settings);

// The profiles that get a button in the main window: the first 30 of ReadProfiles.
std::vector<Profile> ReadUsableProfiles(const IniFile& settings);

// Erases [Clients] and writes the rows under 0, 1, ..., leaving out rows without a shard
// name; each profile's keys in the order Account, Client, Patch, Shard, IP, PW.
void WriteProfiles(IniFile& settings, const std::vector<Profile>& rows);

}  // namespace ostv
