#pragma once
// ostv.ini beyond the profiles: the [Custom] switches edited by hand, the game CD path of
// the repair, and the proxy of the update downloads.
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/IniFile.h"

namespace ostv {

// Also the section of the state tags, in ostv.ini and in patch set files.
inline constexpr const char* kCustomSection = "Custom";

// Each true unless set to 0 by hand.
struct LaunchSwitches {
    bool writeLogin = true;
    bool writeConfig = true;
    bool runClient = true;
};
LaunchSwitches ReadLaunchSwitches(const IniFile& settings);

std::string ReadCdPath(const IniFile& settings);
void WriteCdPath(IniFile& settings, std::string_view path);

struct ConnectionSettings {
    bool useProxy = false;
    std::string proxy;
    std::int32_t port = 0;
    // An update transfer that moves fewer than minimumSpeed bytes per second for
    // stallSeconds fails, and the information file must have come within infoTimeLimit
    // seconds; edited by hand, values below 1 read as the defaults.
    std::int32_t stallSeconds = 60;
    std::int32_t minimumSpeed = 1024;
    std::int32_t infoTimeLimit = 60;
};
ConnectionSettings ReadConnectionSettings(const IniFile& settings);
void WriteUseProxy(IniFile& settings, bool use);
void WriteProxy(IniFile& settings, std::string_view host);
// The port is stored as typed and read as an integer (invalid text reads as 0).
void WritePortText(IniFile& settings, std::string_view text);

}  // namespace ostv
