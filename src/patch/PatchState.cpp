#include "patch/PatchState.h"

#include "patch/PatchSetInfo.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/SettingsFile.h"

namespace ostv {

std::vector<const GroupFile*> FilesOf(const FileGroup& group)
{
    if (group.index)
        return {&group.data, group.index};
    return {&group.data};
}

namespace {

void PlanRestore(const PatchRun& run, const FileGroup& group, GroupPlan& plan)
{
    const GameDirectory dir = run.Dir();
    plan.action = GroupAction::Restore;
    plan.tagAfter = kUnpatchedTag;
    for (const GroupFile* f : FilesOf(group))
        plan.steps.push_back({f, dir.BackupCopy(f->dataFile), {}, run.Output(f->dataFile)});
}

void PlanInstall(const PatchRun& run, const FileGroup& group, GroupPlan& plan)
{
    const GameDirectory dir = run.Dir();
    const std::vector<const GroupFile*> files = FilesOf(group);
    auto part = [&](std::string_view suffix) { return dir.PatchSetPart(run.patchSetName, suffix); };
    auto allExist = [&](std::string_view GroupFile::*suffix) {
        for (const GroupFile* f : files)
            if (!FileExists(part(f->*suffix)))
                return false;
        return true;
    };

    plan.action = GroupAction::Install;
    if (allExist(&GroupFile::patchSuffix)) {
        plan.install = InstallKind::Merge;
        // Each data file's source on its own: the base file where the set has one.
        for (const GroupFile* f : files) {
            std::string base = part(f->baseSuffix);
            std::string source = FileExists(base) ? std::move(base) : dir.BackupCopy(f->sourceSpelling);
            plan.steps.push_back({f, std::move(source), part(f->patchSuffix), run.Output(f->dataFile)});
        }
    } else if (allExist(&GroupFile::baseSuffix)) {
        plan.install = InstallKind::CopyBaseFiles;
        for (const GroupFile* f : files)
            plan.steps.push_back({f, part(f->baseSuffix), {}, run.Output(f->dataFile)});
        if (group.baseCopyIndexFirst && plan.steps.size() == 2)
            std::swap(plan.steps[0], plan.steps[1]);
    }
}

}  // namespace

std::string PatchRun::Output(std::string_view dataFile) const
{
    return IntoCopies() ? JoinPath(target.folder, dataFile) : Dir().File(dataFile);
}

std::string ReadStateTag(const IniFile& settings, const FileGroup& group)
{
    return settings.ReadString(kCustomSection, group.stateKey, kUnpatchedTag);
}

void WriteStateTag(IniFile& settings, const FileGroup& group, std::string_view tag)
{
    settings.WriteString(kCustomSection, group.stateKey, tag);
}

void MarkAllGroupsForRebuild(IniFile& settings)
{
    for (const FileGroup& g : kFileGroups)
        WriteStateTag(settings, g, kRebuildTag);
}

GroupPlan PlanGroup(const PatchRun& run, const FileGroup& group, bool patchFlag)
{
    GroupPlan plan;
    plan.currentTag = ReadStateTag(run.State(), group);
    plan.tagAfter = plan.currentTag;
    if (run.IsOsi()) {
        if (plan.currentTag != kUnpatchedTag)
            PlanRestore(run, group, plan);
        return plan;
    }
    const std::string wanted = run.patchSet ? ReadWantedTag(*run.patchSet, group) : std::string(kUnpatchedTag);
    if (wanted == plan.currentTag)
        return plan;
    if (!patchFlag || run.errorFlag) {
        PlanRestore(run, group, plan);
        return plan;
    }
    plan.tagAfter = wanted;
    PlanInstall(run, group, plan);
    return plan;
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

bool RemoveStep(PatchRun& run, std::string_view message, const std::string& copy, std::string_view errorMessage,
                bool failureSetsFlag)
{
    run.progress.Report(message);
    if (RemoveFile(copy))
        return true;
    if (failureSetsFlag)
        run.errorFlag = true;
    run.progress.Report(errorMessage);
    return false;
}

void RunPatchState(PatchRun& run, const FileGroup& group, bool patchFlag, const GroupMerge& merge)
{
    run.progress.Report(group.checkingMessage);
    const GroupPlan plan = PlanGroup(run, group, patchFlag);
    // Marked as being changed until every file and the tag are written: a run ended between
    // two replacements (index and data, or a file and its tag) leaves a group that the next
    // launch rebuilds, never a tag that names files the group does not hold.
    const auto beforeReplacing = [&] {
        if (!plan.steps.empty() && plan.currentTag != kRebuildTag)
            WriteStateTag(run.State(), group, kRebuildTag);
    };
    switch (plan.action) {
    case GroupAction::LeaveAsIs:
        run.progress.box.Add(run.shardName + run.progress.Text(group.alreadyInstalledMessage));
        return;
    case GroupAction::Restore: {
        const bool setsFlag = group.restoreFailureSetsFlag && !run.IsOsi();
        beforeReplacing();
        for (const FileStep& s : plan.steps) {
            if (run.IntoCopies())
                RemoveStep(run, s.file->restoreMessage, s.output, s.file->restoreError, setsFlag);
            else
                CopyStep(run, s.file->restoreMessage, s.source, s.output, s.file->restoreError, setsFlag);
        }
        break;
    }
    case GroupAction::Install:
        if (plan.install == InstallKind::Merge) {
            merge(plan, beforeReplacing);
        } else if (plan.install == InstallKind::CopyBaseFiles) {
            beforeReplacing();
            for (const FileStep& s : plan.steps)
                CopyStep(run, s.file->baseCopyMessage, s.source, s.output, s.file->baseCopyError,
                         group.baseCopyFailureSetsFlag);
        }
        break;
    }
    WriteStateTag(run.State(), group, plan.tagAfter);
}

std::vector<BackupStep> PlanBackup(const GameDirectory& dir, const PatchFlags& flags)
{
    std::vector<BackupStep> steps;
    for (const FileGroup& group : kFileGroups) {
        if (!(flags.*group.patchFlag))
            continue;
        for (const GroupFile* f : FilesOf(group)) {
            BackupStep step{f, dir.File(f->dataFile), dir.BackupCopy(f->dataFile)};
            if (FileExists(step.backup))
                continue;
            if (!f->acceptedSizes.empty()) {
                const auto size = FileSize(step.data);
                bool accepted = false;
                for (std::uint64_t s : f->acceptedSizes)
                    accepted = accepted || (size && *size == s);
                step.sizeRefused = !accepted;
            }
            steps.push_back(std::move(step));
        }
    }
    return steps;
}

}  // namespace ostv
