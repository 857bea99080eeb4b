#pragma once
// Front door of the launch sequence: the work of a profile button press, from clearing the
// message box to starting the client, and the plan of it that a dry run shows.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/LaunchPlan.h"
#include "patch/CustomFiles.h"
#include "platform/Error.h"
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
    // Whether the player asked the run to stop: it then ends with LaunchStopped() after the
    // update and between the file groups, before the client configuration.
    std::function<bool()> stopRequested = {};
    // Checks and tags a patch set's whole files; none: a set with [Files] is refused.
    FileSha256 sha256 = {};
};

// The error that ends a run stopped on request.
Error LaunchStopped();

enum class LaunchResult {
    Finished,        // ran to its end: client started, not found, or not to be started
    AlreadyRunning,  // a run of this launcher is under way (an update transfer pumps the window)
    Locked,          // another launch holds the game directory
    ClientRunning,   // a game client window is open
    NoProfile,       // the pressed button is in no slot
    UpdateFailed,
    GroupFailed,     // the error flag was set by the backup or a group
};

// The message box line of a launch refused because another one holds the game directory.
extern const char* const kLaunchLockedText;

class Launcher {
public:
    explicit Launcher(LaunchEnvironment env) : env_(std::move(env)) {}

    // Runs the launch for the profile in `profileIndex` (none: the pressed button is in no
    // slot). Errors that no step handles propagate as ostv::Error; what was written before
    // stays written.
    LaunchResult Run(std::optional<int> profileIndex);
    bool Running() const { return running_; }

    // What Run(profileIndex) would do now, found without writing anything.
    LaunchPlan Plan(int profileIndex) const;

private:
    LaunchEnvironment env_;
    bool running_ = false;
};

}  // namespace ostv
