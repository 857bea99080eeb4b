#pragma once
// The connection dialog's rules: the proxy of the update downloads, stored at every change.
#include <string>

#include "settings/IniFile.h"
#include "settings/SettingsFile.h"

namespace ostv {

class ConnectionPresenter {
public:
    explicit ConnectionPresenter(IniFile& settings) : settings_(settings) {}

    // What the fields show when the dialog opens; the port as the integer it reads as.
    ConnectionSettings Load() const { return ReadConnectionSettings(settings_); }

    void UseProxyChanged(bool use) { WriteUseProxy(settings_, use); }
    void ProxyChanged(const std::string& host) { WriteProxy(settings_, host); }
    void PortChanged(const std::string& text) { WritePortText(settings_, text); }

private:
    IniFile& settings_;
};

}  // namespace ostv
