#pragma once
// The description of every window of the program.
#include <vector>

#include "presenters/WindowDescription.h"

namespace ostv {

const WindowDescription& AboutDialogDescription();

// Every window, for the checks that each front end builds each control as described.
std::vector<const WindowDescription*> AllWindowDescriptions();

}  // namespace ostv
