#pragma once
// The program with its window. Each front end (Qt on Linux) implements it; `main` calls it
// when no command is given.
#include <string>

#include "settings/GameDirectory.h"

namespace ostv {

struct WindowStart {
    GameDirectory gameDir;       // the current directory
    bool chooseGameDir = false;  // instead: the remembered game directory, else ask for it
    std::string langPack;        // the language pack to load
};

// Returns the exit status.
int RunWindowFront(int& argc, char** argv, const WindowStart& start);

}  // namespace ostv
