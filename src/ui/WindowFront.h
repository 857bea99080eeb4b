#pragma once
// The program with its window: the Qt application, the five windows over the application
// object, and the single-instance rule.
#include <string>

namespace ostv::ui {

// `gameDir` ends in a separator. Returns the exit status.
int RunWindowFront(int& argc, char** argv, const std::string& gameDir, const std::string& langPack);

}  // namespace ostv::ui
