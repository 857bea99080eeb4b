#pragma once
// Front door of the auto-update: fetch and unpack newer patch archives of a patch set.
#include <chrono>
#include <functional>
#include <string>

#include "progress/Progress.h"
#include "settings/IniFile.h"

namespace ostv {

struct UpdateEnvironment {
    std::string appDir;              // ends in a separator
    const IniFile& settings;         // ostv.ini: [Connection] UseProxy, Proxy, Port
    const Progress& progress;
    std::function<void()> pump;      // keeps the window live between network polls
    // Bounds of the name lookup and of connecting, each on its own; tests shorten them.
    std::chrono::milliseconds lookupTimeout{10000};
    std::chrono::milliseconds connectTimeout{10000};
};

// Runs the whole update phase for the open patch set file and returns the update failure
// flag (true when an archive failed to unpack). A failed transfer throws ostv::Error.
bool RunAutoUpdate(const UpdateEnvironment& env, IniFile& patchSet);

// True while RunAutoUpdate runs. Its transfers pump the window, so the window can see
// presses meanwhile; a second launch or the configuration dialog must not start then.
bool AutoUpdateRunning();

}  // namespace ostv
