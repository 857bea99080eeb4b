#pragma once
// The program with its window. Each front end (Qt on Linux) implements it; `main` calls it
// when no command is given.
#include <string>

namespace ostv {

// `gameDir` ends in a separator; `langPack` is the language pack to load. Returns the exit
// status.
int RunWindowFront(int& argc, char** argv, const std::string& gameDir, const std::string& langPack);

}  // namespace ostv
