#pragma once
// The two versions a player meets: the window's title keeps the one players of the original
// know, `--version` gives this program's release; About shows both.
#include <string>

#include "presenters/WindowDescriptions.h"  // kWindowTitle

namespace ostv {

std::string ReleaseVersion();
// "V3.00.01, release 0.1.0"
std::string AboutVersionText();

}  // namespace ostv
