#pragma once
// What a launch would do, found without writing anything: the dry run's answer.
#include <array>
#include <string>
#include <vector>

#include "launch/ClassicUo.h"
#include "patch/CustomFiles.h"
#include "patch/PatchState.h"
#include "settings/Profiles.h"
#include "settings/SettingsFile.h"

namespace ostv {

struct LaunchPlan {
    int profileIndex = 0;
    Profile profile;
    bool osi = false;
    bool update = false;             // the update would run first; the plan is of the files as they are
    std::string updateAddress;
    ClientLayout layout;             // which files the client reads
    std::vector<BackupStep> backups;
    std::array<GroupPlan, kGroupCount> groups; // by GroupId
    CustomFilesPlan customFiles;     // the patch set's whole files
    bool groupFails = false;         // a backup refused, a group failing or a whole file refused: the run would stop
    LaunchSwitches switches;
    std::vector<std::string> loginCfgLines;
    std::vector<std::string> uoCfgLines;
    // A configuration file the launch must rewrite but cannot open: it would end with an error.
    std::vector<std::string> missingConfigFiles;
    std::string clientPath;
    bool clientFound = false;

    // ClassicUO: the copies' folder instead of the game directory, its two files and start.
    bool classicUo = false;
    std::string copiesFolder;
    ClassicUoFiles classicUoFiles;
    ServerAddress server;
    std::vector<FileOverride> overrides;
    std::string classicUoStart;
    std::string classicUoError;  // the launch would end with this error
};

}  // namespace ostv
