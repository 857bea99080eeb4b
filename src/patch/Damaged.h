#pragma once
// The error for an input that the merges cannot take: names the file and what is wrong.
#include <string>

#include "platform/Error.h"
#include "platform/ProgramTexts.h"

namespace ostv {

inline Error DamagedFile(const std::string& path, const std::string& what)
{
    return Error(Tr(ProgramText::DamagedFile, {{"file", path}, {"fault", what}}));
}

}  // namespace ostv
