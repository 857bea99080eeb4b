#include "platform/Error.h"

namespace ostv {

Error CannotOpen(const std::string& path) { return Error("Cannot open file " + path); }
Error CannotCreate(const std::string& path) { return Error("Cannot create file " + path); }
Error UnableToWrite(const std::string& path) { return Error("Unable to write to " + path); }

std::string ErrorBoxText(std::string message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        message.push_back('.');
    return message;
}

}  // namespace ostv
