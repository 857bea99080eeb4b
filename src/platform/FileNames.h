#pragma once
// Whether a bare name can be a file's name in a folder, on every system the program's files
// travel to: an update's archive entries and a patch set's whole files obey the same rule.
#include <string>

namespace ostv {

// Why a bare file name cannot be written, or nullptr when it can: empty, "." or "..", a
// control character, or a Windows device name with or without an extension ("NUL.txt").
const char* UnusableNameReason(const std::string& name);

}  // namespace ostv
