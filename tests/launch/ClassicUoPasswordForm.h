#pragma once
// ClassicUO's reading of the "1-" password form: hexadecimal pairs XORed with the machine
// name's characters in turn.
#include <string>

namespace ostv::test {

inline std::string DecodeXorForm(const std::string& stored, const std::string& machine)
{
    std::string out;
    for (std::size_t i = 2; i + 1 < stored.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(stored.substr(i, 2), nullptr, 16) ^
                                        machine[(i / 2 - 1) % machine.size()]));
    return out;
}

}  // namespace ostv::test
