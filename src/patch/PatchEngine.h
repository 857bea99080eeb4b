#pragma once
// Front door of the patch engine: the backup phase, the patch phase heading and the four
// file-group phases that a launch runs in this order.
#include <string>

#include "progress/Progress.h"
#include "settings/IniFile.h"

namespace ostv {

struct PatchFlags {
    bool statics = false;
    bool map = false;
    bool multi = false;
    bool verdata = false;
};

// What the phases of one launch share.
struct PatchRun {
    std::string appDir;           // ends in a separator
    IniFile& settings;            // ostv.ini: the current state tags
    const Progress& progress;
    std::string patchSetName;     // "<OSI>" for the game's own files
    const IniFile* patchSet;      // none for "<OSI>"
    std::string shardName;
    bool errorFlag = false;

    bool IsOsi() const { return patchSetName == "<OSI>"; }
};

// Expected failures are reported and set run.errorFlag; anything else (a file that cannot
// be opened or created, a damaged input) throws ostv::Error and leaves the data files and
// the state tag of the group at hand as they were.
void RunBackupPhase(PatchRun& run, const PatchFlags& flags);
void ReportPatchHeading(PatchRun& run, const std::string& versionText);
void RunStaticsPhase(PatchRun& run, bool patchFlag);
void RunMapPhase(PatchRun& run, bool patchFlag);
void RunMultiPhase(PatchRun& run, bool patchFlag);
void RunVerdataPhase(PatchRun& run, bool patchFlag);

}  // namespace ostv
