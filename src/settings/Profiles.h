#pragma once
// The settings file ostv.ini: its name, sections and the client profiles in [Clients].
#include <string>
#include <string_view>
#include <vector>

#include "settings/IniFile.h"

namespace ostv {

inline constexpr const char* kSettingsFileName = "ostv.ini";
inline constexpr const char* kClientsSection = "Clients";
inline constexpr const char* kConnectionSection = "Connection";
inline constexpr const char* kCustomSection = "Custom";

// "Client#" + index in decimal + suffix: ProfileKey(12, "Patch") is "Client#12Patch".
std::string ProfileKey(int index, std::string_view suffix);

struct Profile {
    std::string account;
    std::string client;
    std::string patch;
    std::string shard;
    std::string ip;
    std::string password;  // stored, scrambled form
};

// The profiles 0, 1, ... up to the first whose patch set key reads empty.
std::vector<Profile> ReadProfiles(const IniFile& settings);

// Erases [Clients] and writes the rows under 0, 1, ..., leaving out rows without a shard
// name; each profile's keys in the order Account, Client, Patch, Shard, IP, PW.
void WriteProfiles(IniFile& settings, const std::vector<Profile>& rows);

}  // namespace ostv
