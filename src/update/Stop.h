#pragma once
// The player's request to stop an update: asked between network polls and between unpacked
// entries; a granted request ends the work with this error.
#include <functional>

#include "platform/Error.h"

namespace ostv {

using StopCheck = std::function<bool()>;

inline Error UpdateStopped() { return Error("The update was stopped"); }

}  // namespace ostv
