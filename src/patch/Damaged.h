#pragma once
// The error for an input that the merges cannot take: names the file and what is wrong.
#include <string>

#include "platform/Error.h"

namespace ostv {

inline Error DamagedFile(const std::string& path, const std::string& what)
{
    return Error("Damaged file " + path + ": " + what);
}

}  // namespace ostv
