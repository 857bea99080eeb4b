#pragma once
// Windows programs on Linux: which Wine runs them, in which prefix, whether that prefix's
// wineserver is up. Not built on Windows.
#include <string>
#include <vector>

namespace ostv {

// A file that begins with "MZ", the mark of a Windows program.
bool IsWindowsProgram(const std::string& path);

// The Wine loader: the program named by WINE (a path, or a name looked up on PATH), else
// `wine` on PATH, else the first of `fallbacks` that can be run (Debian keeps wine64 off
// PATH). Empty when there is none; `problem` then says why in words for the user.
std::string FindWine(std::string& problem,
                     const std::vector<std::string>& fallbacks = {"/usr/lib/wine/wine64"});

// WINEPREFIX, else ~/.wine: the prefix a started program runs in.
std::string WinePrefix();

// Whether the wineserver of `prefix` runs, from the lock it holds on its server directory.
// Asks nothing of the server and starts nothing.
bool WineServerRunning(const std::string& prefix);

}  // namespace ostv
