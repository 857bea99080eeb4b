/*
 * Checks typed connection text and returns a translated message saying what is wrong with it, or
 * an empty string when the text can be used.
 */
#include "settings/InputRules.h"

#include <charconv>

#include "platform/ProgramTexts.h"
#include "settings/IniFile.h"

namespace ostv {

std::string ServerAddressFault(std::string_view address)
{
    // The last comma splits host from port, so "a,b,2593" gives host "a,b" and port "2593"; the
    // only check on the host is that it is not empty.
    const std::size_t comma = address.rfind(',');
    if (comma == std::string_view::npos)
        return Tr(ProgramText::AddressPortMissing);
    if (comma == 0)
        return Tr(ProgramText::AddressHostMissing);
    const std::string_view port = address.substr(comma + 1);
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars takes no sign or spaces, so "+80", "-1" and " 80" are refused, while "080" passes
    // as 80; 0 and anything above 65535 are refused too.
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value == 0 || value > 65535)
        return Tr(ProgramText::AddressPortNoNumber, {{"port", std::string(port)}});
    return {};
}

std::string ProxyPortFault(std::string_view port)
{
    if (port.empty())
        return {};
    const auto value = ParseIniInteger(port);
    if (!value || *value < 0 || *value > 65535)
        return Tr(ProgramText::ProxyPortNoNumber, {{"port", std::string(port)}});
    return {};
}

}  // namespace ostv
