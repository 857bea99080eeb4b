#pragma once
// Front door of the patch engine: the backup phase, the patch phase heading and the four
// file-group phases that a launch runs in this order, and the plans behind them.
#include <string>

#include "patch/FileGroups.h"
#include "patch/PatchState.h"
#include "progress/Progress.h"
#include "settings/IniFile.h"

namespace ostv {

// Expected failures are reported and set run.errorFlag; anything else (a file that cannot
// be opened or created, a damaged input) throws ostv::Error and leaves the data files and
// the state tag of the group at hand as they were.
void RunBackupPhase(PatchRun& run, const PatchFlags& flags);
void ReportPatchHeading(PatchRun& run, const std::string& versionText);
void RunStaticsPhase(PatchRun& run, bool patchFlag);
void RunMapPhase(PatchRun& run, bool patchFlag);
void RunMultiPhase(PatchRun& run, bool patchFlag);
void RunVerdataPhase(PatchRun& run, bool patchFlag);

// The phase of group `id`, one of the four above.
void RunGroupPhase(PatchRun& run, GroupId id, bool patchFlag);

}  // namespace ostv
