/*
 * Reads and writes the single keys of ostv.ini outside [Clients]: the launch switches and CD path
 * under [Custom], and the proxy and transfer limits under [Connection]. Each call goes straight to
 * the IniFile; nothing is kept here between calls.
 */
#include "settings/SettingsFile.h"

#include <algorithm>

namespace ostv {

namespace {
constexpr const char* kConnection = "Connection";
}

LaunchSwitches ReadLaunchSwitches(const IniFile& settings)
{
    return {settings.ReadBool(kCustomSection, "WriteLogin", true),
            settings.ReadBool(kCustomSection, "WriteConfig", true),
            settings.ReadBool(kCustomSection, "RunClient", true)};
}

std::string ReadCdPath(const IniFile& settings) { return settings.ReadString(kCustomSection, "UOCDPath", ""); }
void WriteCdPath(IniFile& settings, std::string_view path) { settings.WriteString(kCustomSection, "UOCDPath", path); }

ConnectionSettings ReadConnectionSettings(const IniFile& settings)
{
    ConnectionSettings c;
    c.useProxy = settings.ReadBool(kConnection, "UseProxy", false);
    c.proxy = settings.ReadString(kConnection, "Proxy", "");
    c.port = settings.ReadInteger(kConnection, "Port", 0);
    // A value below 1 falls back to the default passed in, which is the struct's initial value:
    // StallSeconds=0 or -5 reads as 60, while MinimumSpeed=512 stays 512.
    const auto positive = [&](const char* key, std::int32_t def) {
        const std::int32_t v = settings.ReadInteger(kConnection, key, def);
        return v < 1 ? def : v;
    };
    c.stallSeconds = positive("StallSeconds", c.stallSeconds);
    c.minimumSpeed = positive("MinimumSpeed", c.minimumSpeed);
    c.infoTimeLimit = positive("InfoTimeLimit", c.infoTimeLimit);
    return c;
}

void WriteUseProxy(IniFile& settings, bool use) { settings.WriteBool(kConnection, "UseProxy", use); }
void WriteProxy(IniFile& settings, std::string_view host) { settings.WriteString(kConnection, "Proxy", host); }
void WritePortText(IniFile& settings, std::string_view text) { settings.WriteString(kConnection, "Port", text); }

}  // namespace ostv
