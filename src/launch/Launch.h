#pragma once
// Front door of the launch sequence: the work of a profile button press, from clearing the
// message box to starting the client.
#include <functional>
#include <optional>
#include <string>

#include "progress/Progress.h"
#include "settings/IniFile.h"

namespace ostv {

struct LaunchEnvironment {
    std::string appDir;     // ends in a separator
    IniFile& settings;      // ostv.ini
    const Progress& progress;
    // Runs the auto-update for the open patch set file; returns the update failure flag.
    std::function<bool(IniFile& patchSet)> runAutoUpdate;
    // Whether a game client window is open; reports one line per window itself.
    std::function<bool()> isClientRunning;
    // Opens a path through the shell without waiting.
    std::function<void(const std::string&)> shellOpen;
};

class Launcher {
public:
    explicit Launcher(LaunchEnvironment env) : env_(std::move(env)) {}

    // Runs the launch for the profile in `profileIndex` (none: the pressed button is in no
    // slot). Returns false and does nothing while another run is under way, which can
    // happen while an update transfer keeps the window live. Errors that no step handles
    // propagate as ostv::Error; what was written before stays written.
    bool Run(std::optional<int> profileIndex);
    bool Running() const { return running_; }

private:
    LaunchEnvironment env_;
    bool running_ = false;
};

}  // namespace ostv
