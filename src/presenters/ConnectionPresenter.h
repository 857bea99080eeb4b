#pragma once
// The connection dialog's rules: the proxy of the update downloads, stored at every change
// that gives a usable value.
#include <string>

#include "platform/ProgramTexts.h"
#include "settings/IniFile.h"
#include "settings/InputRules.h"
#include "settings/SettingsFile.h"

namespace ostv {

class ConnectionPresenter {
public:
    explicit ConnectionPresenter(IniFile& settings) : settings_(settings) {}

    // What the fields show when the dialog opens; the port as the integer it reads as.
    ConnectionSettings Load() const { return ReadConnectionSettings(settings_); }

    void UseProxyChanged(bool use) { WriteUseProxy(settings_, use); }
    void ProxyChanged(const std::string& host) { WriteProxy(settings_, host); }
    // A text that is no port is not stored; the dialog refuses to close on it.
    void PortChanged(const std::string& text)
    {
        if (ProxyPortFault(text).empty())
            WritePortText(settings_, text);
    }
    // Why the dialog cannot close with this port text, for the user; empty when it can.
    static std::string PortRefusal(const std::string& text)
    {
        const std::string fault = ProxyPortFault(text);
        if (fault.empty())
            return {};
        return Tr(ProgramText::ProxyPortRefused, {{"fault", fault}});
    }

private:
    IniFile& settings_;
};

}  // namespace ostv
