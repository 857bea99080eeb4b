#pragma once
// The player's request to stop an update: asked between network polls and between unpacked
// entries; a granted request ends the work with this error.
#include <functional>

#include "platform/Error.h"
#include "platform/ProgramTexts.h"

namespace ostv {

using StopCheck = std::function<bool()>;

inline Error UpdateStopped() { return Error(Tr(ProgramText::UpdateStopped)); }

}  // namespace ostv
