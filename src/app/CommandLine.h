#pragma once
// The command line of `ostrevan`: with no command it opens the window; --list and --launch
// work without a window or a display.
#include <optional>
#include <string>
#include <vector>

#include "settings/Profiles.h"

namespace ostv {

struct ProfileArguments {
    std::optional<std::string> shard;
    std::optional<std::string> patchSet;
    std::optional<std::string> account;
    std::optional<std::string> client;
    std::optional<std::string> address;
};

struct CommandLine {
    std::optional<std::string> gameDir;
    std::optional<std::string> language;
    bool list = false;
    std::optional<std::string> launch;  // the profile's number or shard name, as given (UTF-8)
    bool dryRun = false;
    bool chooseGameDir = false;  // the desktop menu's start: the remembered game directory
    bool version = false;
    bool help = false;
    // --add-profile with its fields (UTF-8, as given; none: the dialog's default), and
    // --remove-profile with a selector as for --launch.
    bool addProfile = false;
    ProfileArguments newProfile;
    std::optional<std::string> removeProfile;

    bool WantsWindow() const { return !list && !launch && !version && !help && !addProfile && !removeProfile; }
};

// A usage error (an unknown option, a missing value) throws UsageError.
struct UsageError {
    std::string message;
};
CommandLine ParseCommandLine(const std::vector<std::string>& args);
// The value of --language, looked for before the whole command line is read.
std::optional<std::string> LanguageOption(const std::vector<std::string>& args);

std::string UsageText();
std::string VersionText();

// The profile a selector names: its number as stored (0-based), or its whole shard name with
// letter case ignored. Throws UsageError for no profile or a name that two profiles share.
int SelectProfile(const std::vector<Profile>& profiles, const std::string& selectorUtf8);

// Exit statuses.
inline constexpr int kExitDone = 0;
inline constexpr int kExitStopped = 1;
inline constexpr int kExitUsage = 2;

}  // namespace ostv
