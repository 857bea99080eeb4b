/*
 * Builds the user-facing file errors from program texts, with the path filled in under the key
 * "file", and finishes error-box messages with a full stop.
 */
#include "platform/Error.h"

#include "platform/ProgramTexts.h"

namespace ostv {

Error CannotOpen(const std::string& path) { return Error(Tr(ProgramText::CannotOpenFile, {{"file", path}})); }
Error CannotCreate(const std::string& path) { return Error(Tr(ProgramText::CannotCreateFile, {{"file", path}})); }
Error UnableToWrite(const std::string& path) { return Error(Tr(ProgramText::UnableToWrite, {{"file", path}})); }

std::string ErrorBoxText(std::string message)
{
    // An empty message stays empty. The unsigned cast puts bytes from 0x80 up above '.', so a
    // message ending in a multi-byte UTF-8 character also gets a full stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        message.push_back('.');
    return message;
}

}  // namespace ostv
