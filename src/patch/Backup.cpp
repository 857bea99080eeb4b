// The backup phase: each unpatched data file is saved once, before anything is patched.
#include <cstdint>
#include <span>
#include <string_view>

#include "patch/PatchEngine.h"
#include "patch/PatchState.h"
#include "platform/Files.h"

namespace ostv {

namespace {

constexpr std::uint64_t kStaticsSizes[] = {21971754, 19171873};
constexpr std::uint64_t kMultiSizes[] = {341208};

struct BackupStep {
    std::string_view file;  // the data file, and the backup copy's name under Patches\Backup
    std::string_view message;
    std::string_view copyError;
    std::string_view sizeError;  // with an empty `accepted`: no size test
    std::span<const std::uint64_t> accepted;
};

std::string BackupPath(const PatchRun& run, std::string_view file)
{
    std::string rel = "Patches\\Backup\\";
    rel.append(file);
    return AppFile(run, rel);
}

void Backup(PatchRun& run, const BackupStep& step)
{
    const std::string backup = BackupPath(run, step.file);
    if (FileExists(backup))
        return;
    const std::string data = AppFile(run, step.file);
    if (!step.accepted.empty()) {
        const auto size = FileSize(data);
        bool accepted = false;
        for (std::uint64_t s : step.accepted)
            accepted = accepted || (size && *size == s);
        if (!accepted) {
            run.errorFlag = true;
            run.progress.Report(step.sizeError);
            return;
        }
    }
    CopyStep(run, step.message, data, backup, step.copyError, true);
}

}  // namespace

void RunBackupPhase(PatchRun& run, const PatchFlags& flags)
{
    if (flags.statics) {
        Backup(run, {"statics0.mul", "Backup_Message001", "Backup_Message001_Error001", "Backup_Message001_Error002", kStaticsSizes});
        Backup(run, {"staidx0.mul", "Backup_Message002", "Backup_Message002_Error001", {}, {}});
    }
    if (flags.map)
        Backup(run, {"map0.mul", "Backup_Message003", "Backup_Message003_Error001", {}, {}});
    if (flags.multi) {
        // multi.mul before multi.idx
        Backup(run, {"multi.mul", "Backup_Message005", "Backup_Message005_Error001", "Backup_Message005_Error002", kMultiSizes});
        Backup(run, {"multi.idx", "Backup_Message004", "Backup_Message004_Error001", {}, {}});
    }
    if (flags.verdata)
        Backup(run, {"verdata.mul", "Backup_Message006", "Backup_Message006_Error001", {}, {}});
}

}  // namespace ostv
