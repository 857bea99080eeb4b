#pragma once
// Errors that end the current user action and are shown in the error box.
#include <stdexcept>
#include <string>

namespace ostv {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The three file errors the user sees, with the path as the program formed it.
Error CannotOpen(const std::string& path);
Error CannotCreate(const std::string& path);
Error UnableToWrite(const std::string& path);

// The error box's text: a full stop is added when the last character's code lies above
// that of the full stop (so "...!" or "....." stay as they are, "disk full" gets one).
std::string ErrorBoxText(std::string message);

}  // namespace ostv
