#include "patch/PatchState.h"

#include "platform/Files.h"
#include "platform/Paths.h"

namespace ostv {

namespace {

constexpr std::string_view kSection = "Custom";
constexpr std::string_view kUnpatched = "0";

void Restore(PatchRun& run, const FileGroup& group)
{
    const bool setsFlag = group.restoreFailureSetsFlag && !run.IsOsi();
    for (const RestoreStep& step : group.restore)
        CopyStep(run, step.message, AppFile(run, step.backup), AppFile(run, step.target), step.errorMessage, setsFlag);
}

void ReportAlreadyInstalled(const PatchRun& run, const FileGroup& group)
{
    run.progress.box.Add(run.shardName + run.progress.Text(group.alreadyInstalledMessage));
}

}  // namespace

std::string AppFile(const PatchRun& run, std::string_view rel) { return JoinPath(run.appDir, rel); }

std::string PatchSetFile(const PatchRun& run, std::string_view suffix)
{
    std::string rel = "Patches\\" + run.patchSetName;
    rel.append(suffix);
    return JoinPath(run.appDir, rel);
}

std::string ChooseSource(const PatchRun& run, std::string_view baseSuffix, std::string_view backupRel)
{
    std::string base = PatchSetFile(run, baseSuffix);
    return FileExists(base) ? base : AppFile(run, backupRel);
}

bool CopyStep(PatchRun& run, std::string_view message, const std::string& from, const std::string& to,
              std::string_view errorMessage, bool failureSetsFlag)
{
    run.progress.Report(message);
    if (CopyFileReplacing(from, to))
        return true;
    if (failureSetsFlag)
        run.errorFlag = true;
    run.progress.Report(errorMessage);
    return false;
}

void RunPatchState(PatchRun& run, const FileGroup& group, bool patchFlag, const std::function<void()>& install)
{
    run.progress.Report(group.checkingMessage);
    const std::string current = run.settings.ReadString(kSection, group.stateKey, kUnpatched);

    if (run.IsOsi()) {
        if (current == kUnpatched) {
            ReportAlreadyInstalled(run, group);
            return;
        }
        Restore(run, group);
        run.settings.WriteString(kSection, group.stateKey, kUnpatched);
        return;
    }

    const std::string wanted =
        run.patchSet ? run.patchSet->ReadString(kSection, group.stateKey, kUnpatched) : std::string(kUnpatched);
    if (wanted == current) {
        ReportAlreadyInstalled(run, group);
        return;
    }
    if (!patchFlag || run.errorFlag) {
        Restore(run, group);
        run.settings.WriteString(kSection, group.stateKey, kUnpatched);
        return;
    }
    install();
    run.settings.WriteString(kSection, group.stateKey, wanted);
}

}  // namespace ostv
