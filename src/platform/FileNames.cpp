#include "platform/FileNames.h"

#include "platform/Paths.h"

namespace ostv {

namespace {

// Refused on every system: the patch sets go to players on Windows as well.
constexpr const char* kDeviceNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$",
                                        "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                        "COM\xB9", "COM\xB2", "COM\xB3",
                                        "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9",
                                        "LPT\xB9", "LPT\xB2", "LPT\xB3"};

}  // namespace

const char* UnusableNameReason(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return "no file name";
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return "a control character in its name";
    // Windows takes "NUL", "nul.txt" and "NUL .txt" alike for the device.
    std::string stem = name.substr(0, name.find('.'));
    while (!stem.empty() && stem.back() == ' ')
        stem.pop_back();
    for (const char* device : kDeviceNames)
        if (EqualsNoCase(stem, device))
            return "a device name of Windows";
#ifdef _WIN32
    // Windows drops trailing dots and blanks (".. " is ".."), and ':' names a stream or drive.
    if (name.find(':') != std::string::npos || name.back() == '.' || name.back() == ' ')
        return "no file name on Windows";
#endif
    return nullptr;
}

}  // namespace ostv
