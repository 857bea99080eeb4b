#pragma once
// What the four file groups share: the patch-state decision with its restore, the source
// choice and the paths of a group's files.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "patch/PatchEngine.h"

namespace ostv {

struct RestoreStep {
    std::string_view message;
    std::string_view backup;  // relative to the application directory
    std::string_view target;
    std::string_view errorMessage;
};

struct FileGroup {
    std::string_view stateKey;
    std::string_view checkingMessage;
    std::string_view alreadyInstalledMessage;
    std::vector<RestoreStep> restore;
    bool restoreFailureSetsFlag;  // for a patch set; never for "<OSI>"
};

// Reports, restores or calls `install`, then records the state tag. When `install` throws,
// the tag stays as it was.
void RunPatchState(PatchRun& run, const FileGroup& group, bool patchFlag, const std::function<void()>& install);

// appDir + rel.
std::string AppFile(const PatchRun& run, std::string_view rel);
// appDir + "Patches\<name>" + suffix, e.g. suffix "_map0.pch".
std::string PatchSetFile(const PatchRun& run, std::string_view suffix);
// The patch set's base file when it exists, else the backup copy.
std::string ChooseSource(const PatchRun& run, std::string_view baseSuffix, std::string_view backupRel);

// Reports `message` and copies `from` over `to`; on failure reports `errorMessage` and, when
// asked, sets the error flag. Returns whether the copy succeeded.
bool CopyStep(PatchRun& run, std::string_view message, const std::string& from, const std::string& to,
              std::string_view errorMessage, bool failureSetsFlag);

}  // namespace ostv
