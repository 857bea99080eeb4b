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
        const std::string source = JoinPath(cd, "client\\" + std::string(file->dataFile));
        const std::string destination = dir.BackupCopy(file->dataFile);
        // The containers of a current install are copied when the CD has them.
        if (file->repairNotFound.Empty() && !FileExists(source))
            continue;
        Report(progress, file->repairMessage);
        if (!FileExists(source)) {
            Report(progress, file->repairNotFound);
            continue;
        }
        if (!CopyFileReplacing(source, destination)) {
            Report(progress, file->repairCopyFailed);
            continue;
        }
        // A CD's files are read-only; the copy becomes a plain file its owner can write.
        if (ResetFileAttributes(destination))
            progress.box.ReplaceLast(progress.box.Lines().back() + " OK");
        else
            Report(progress, file->repairAttributesFailed);
    }
}

}  // namespace

void RepairBackups(const GameDirectory& dir, IniFile& settings, std::string cdPath, const Progress& progress)
{
    try {
        RenewAll(dir, std::move(cdPath), progress);
    } catch (...) {
        MarkAllGroupsForRebuild(settings);
        throw;
    }
    MarkAllGroupsForRebuild(settings);
}

}  // namespace ostv
