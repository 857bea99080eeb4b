#pragma once
// Front door of the launch sequence: the work of a profile button press, from clearing the
// message box to starting the client, and the plan of it that a dry run shows.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/LaunchPlan.h"
#include "patch/PatchState.h"
#include "patch/CustomFiles.h"
#include "settings/PatchSet.h"
#include "platform/Error.h"
#include "progress/Progress.h"
#include "settings/IniFile.h"

namespace ostv {

struct LaunchEnvironment {
    GameDirectory dir;
    IniFile& settings;      // ostv.ini
    const Progress& progress;
    // Runs the auto-update for the open patch set file with the update keys the launch read
    // from it; returns the update failure flag.
    std::function<bool(IniFile& patchSet, const PatchSetUpdate& update)> runAutoUpdate;
    // Whether a game client window is open; reports one line per window itself.
    std::function<bool()> isClientRunning;
    // Opens a path through the shell without waiting.
    std::function<void(const std::string&)> shellOpen;
    // Whether the player asked the run to stop: it then ends with LaunchStopped() after the
    // update and between the file groups, before the client configuration.
    std::function<bool()> stopRequested = {};
    // Before anything else: puts back what a launch killed while unpacking an update left.
    std::function<void()> recoverInterruptedUpdate{};
    // Why the files of a set, among them `filesRead` (names in Patches that the launch would
    // read), are not those its last verified update left, or none; reports nothing itself.
    std::function<std::optional<std::string>(const std::string& set, const std::vector<std::string>& filesRead)>
        checkSetFiles{};
    // Starts a native program (ClassicUO) with arguments in a working directory, not waited
    // for; throws Error naming the program and the reason when it cannot.
    std::function<void(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDirectory)>
        startProgram{};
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
    SetNotVerified,  // a file of a pinned set is not the one its verified update left
};

// The message box line of a launch refused because another one holds the game directory.
std::string LaunchLockedText();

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
    void FinishClassicUo(const PatchRun& run, const Profile& profile, int profileIndex,
                         const std::string& serverAddress, const LaunchSwitches& switches,
                         const std::vector<FileOverride>& wholeFiles) const;
    void PlanClassicUo(LaunchPlan& plan, const PatchRun& run, const std::string& serverAddress,
                       const CustomFilesRead& wholeFiles) const;

    LaunchEnvironment env_;
    bool running_ = false;
};

}  // namespace ostv
