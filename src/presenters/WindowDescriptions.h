#pragma once
// The description of every window of the program.
#include <vector>

#include "presenters/WindowDescription.h"

namespace ostv {

// The main window's title; the version in it is the one players see and quote.
inline constexpr const char* kWindowTitle = "Ostrevan V3.00.01";

const WindowDescription& MainWindowDescription();
const WindowDescription& ConfigurationDialogDescription();
const WindowDescription& ConnectionDialogDescription();
const WindowDescription& RepairDialogDescription();
const WindowDescription& AboutDialogDescription();

// Every window, for the checks that each front end builds each control as described.
std::vector<const WindowDescription*> AllWindowDescriptions();

}  // namespace ostv
