#include "settings/SettingsFile.h"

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
    return {settings.ReadBool(kConnection, "UseProxy", false), settings.ReadString(kConnection, "Proxy", ""),
            settings.ReadInteger(kConnection, "Port", 0)};
}

void WriteUseProxy(IniFile& settings, bool use) { settings.WriteBool(kConnection, "UseProxy", use); }
void WriteProxy(IniFile& settings, std::string_view host) { settings.WriteString(kConnection, "Proxy", host); }
void WritePortText(IniFile& settings, std::string_view text) { settings.WriteString(kConnection, "Port", text); }

}  // namespace ostv
