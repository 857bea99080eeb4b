#pragma once
// The folder picker of a start from the desktop menu: asks for the game client's folder
// until the user picks one with uo.exe in it or gives up.
#include <QWidget>
#include <optional>
#include <string>

namespace ostv::ui {

// Asks with the system's folder dialog, starting in `startDirectory` (empty: the home
// folder). A folder without uo.exe is refused with a message and the question comes again.
// Returns the chosen folder (the file system's bytes), or none when the user cancels.
std::optional<std::string> PickGameDirectory(QWidget* parent, const std::string& startDirectory = {});

}  // namespace ostv::ui
