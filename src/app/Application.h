#pragma once
// The application object: what the program's front ends share for one game directory. It
// owns the settings file, the message box and gauge models, the launch and the update's
// wiring; the windows and the command line are views over it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "langpack/TextSource.h"
#include "launch/Launch.h"
#include "platform/StopSignals.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "progress/Progress.h"
#include "settings/GameDirectory.h"
#include "settings/IniFile.h"
#include "settings/Profiles.h"
#include "update/AutoUpdate.h"

namespace ostv {

// What the application asks of the system; the program passes the real ones (SystemServices),
// tests their own.
struct ApplicationServices {
    std::function<bool(const Progress&)> isClientRunning;
    std::function<void(const std::string&)> shellOpen;
    // Starts a native program without a shell; throws Error when it cannot.
    std::function<void(const std::string& program, const std::vector<std::string>& args,
                       const std::string& workingDirectory)>
        startProgram;
    // Runs the auto-update; returns the update failure flag. Empty: no update is built in.
    std::function<bool(const UpdateEnvironment&, IniFile& patchSet, const PatchSetUpdate& update)> runAutoUpdate;
    // Rolls back the moves of an update killed half-way; true when there were any.
    std::function<bool(const GameDirectory&)> recoverInterruptedUpdate;
    // Why the files of a pinned set are not those its verified update left, or none.
    std::function<std::optional<std::string>(const GameDirectory&, const IniFile& settings, const std::string& set,
                                             const std::vector<std::string>& filesRead)>
        checkSetFiles;
    // Keeps the front end live while an update transfer waits.
    std::function<void()> pump;
};

ApplicationServices SystemServices();

class Application {
public:
    Application(GameDirectory dir, const TextSource& texts, ApplicationServices services);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    const GameDirectory& Dir() const { return dir_; }
    IniFile& Settings() { return settings_; }
    const TextSource& Texts() const { return texts_; }
    MessageList& Box() { return box_; }
    Gauge& ProgressGauge() { return gauge_; }
    const Progress& ProgressOutput() const { return progress_; }
    const ApplicationServices& Services() const { return services_; }

    // Start-up in the game directory: creates Patches and Patches\Backup beside uo.exe, or
    // reports that the program is not in the game directory. False in the latter case.
    bool PrepareGameDirectory();

    // The profiles that get a button: up to the first without a patch set, at most 30.
    std::vector<Profile> ButtonProfiles() const;

    // A new launch clears an earlier stop request.
    LaunchResult Launch(std::optional<int> profileIndex);
    LaunchPlan PlanLaunch(int profileIndex) const { return launcher_.Plan(profileIndex); }
    bool LaunchRunning() const { return launcher_.Running(); }

    // Exit or the close box while a launch runs, or a stop signal: its update transfer or
    // unpacking ends with a "stopped" error, the patching after the group under way, and the
    // client configuration and start do not run.
    void RequestStop() { stopRequested_ = true; }
    bool StopRequested() const { return stopRequested_ || StopSignalled(); }

private:
    GameDirectory dir_;
    IniFile settings_;
    const TextSource& texts_;
    ApplicationServices services_;
    MessageList box_;
    Gauge gauge_;
    Progress progress_;
    Launcher launcher_;
    bool stopRequested_ = false;
};

}  // namespace ostv
