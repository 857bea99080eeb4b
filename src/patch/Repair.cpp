#include "patch/Repair.h"

#include "patch/FileGroups.h"
#include "patch/PatchState.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/GameDirectory.h"

namespace ostv {

namespace {

void RenewAll(const GameDirectory& dir, std::string cd, const Progress& progress)
{
    if (cd.empty() || (cd.back() != '\\' && cd.back() != '/'))
        cd += JoinPath("", "\\");
    for (const GroupFile* file : RepairOrder()) {
        progress.Report(file->repairMessage);
        const std::string source = JoinPath(cd, "client\\" + std::string(file->dataFile));
        const std::string destination = dir.BackupCopy(file->dataFile);
        if (!FileExists(source)) {
            progress.Report(file->repairNotFound);
            continue;
        }
        if (!CopyFileReplacing(source, destination)) {
            progress.Report(file->repairCopyFailed);
            continue;
        }
        // A CD's files are read-only; the copy becomes a plain file its owner can write.
        if (ResetFileAttributes(destination))
            progress.box.ReplaceLast(progress.box.Lines().back() + " OK");
        else
            progress.Report(file->repairAttributesFailed);
    }
}

}  // namespace

void RepairBackups(const std::string& appDir, IniFile& settings, std::string cdPath, const Progress& progress)
{
    try {
        RenewAll(GameDirectory(appDir), std::move(cdPath), progress);
    } catch (...) {
        MarkAllGroupsForRebuild(settings);
        throw;
    }
    MarkAllGroupsForRebuild(settings);
}

}  // namespace ostv
