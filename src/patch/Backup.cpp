// The backup phase: each unpatched data file is saved once, before anything is patched.
#include "patch/PatchEngine.h"

namespace ostv {

void RunBackupPhase(PatchRun& run, const PatchFlags& flags)
{
    for (const BackupStep& step : PlanBackup(run.dir, run.layout, flags)) {
        if (step.Refused()) {
            run.errorFlag = true;
            run.progress.box.Add(RefusalLine(run.progress, step));
            continue;
        }
        CopyStep(run, step.file->backupMessage, step.data, step.backup, step.file->backupCopyError, true);
    }
}

}  // namespace ostv
