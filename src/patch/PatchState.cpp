#include "patch/PatchState.h"

#include "patch/UopContainer.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"
#include "settings/SettingsFile.h"

namespace ostv {

namespace {

// Whether the patch set has each of these files' patch files (or base files).
bool AllExist(const PatchRun& run, const std::vector<const GroupFile*>& files, std::string_view GroupFile::*suffix)
{
    for (const GroupFile* f : files)
        if (!FileExists(run.dir.PatchSetPart(run.patchSetName, f->*suffix)))
            return false;
    return true;
}

void PlanRestore(const PatchRun& run, const FileGroup& group, GroupPlan& plan)
{
    const GameDirectory& dir = run.dir;
    plan.action = GroupAction::Restore;
    plan.tagAfter = kUnpatchedTag;
    for (const GroupFile* f : run.FormatOf(group).ClientFiles())
        plan.steps.push_back({f, dir.BackupCopy(f->dataFile), {}, run.Output(f->dataFile)});
}

// A container is installed from the patch set's files and its saved original: the patch
// applied to the set's base (a container, or MUL files laid over the saved container) or to
// the saved container itself; else the base copied (a container) or converted (MUL files).
void PlanContainerInstall(const PatchRun& run, const DataFormat& format, GroupPlan& plan)
{
    const GameDirectory& dir = run.dir;
    const std::vector<const GroupFile*> files = format.SetFiles();
    auto part = [&](std::string_view suffix) { return dir.PatchSetPart(run.patchSetName, suffix); };
    auto allExist = [&](std::string_view GroupFile::*suffix) { return AllExist(run, files, suffix); };
    plan.savedContainer = dir.BackupCopy(format.data->dataFile);
    const std::string dataBase = part(format.data->baseSuffix);
    const bool containerBase = FileExists(dataBase) && uop::IsContainer(dataBase);
    const bool mulBases = !containerBase && allExist(&GroupFile::baseSuffix);
    auto output = [&](const GroupFile* f) { return f == format.data ? run.Output(f->dataFile) : std::string(); };

    if (allExist(&GroupFile::patchSuffix)) {
        plan.install = InstallKind::Merge;
        for (const GroupFile* f : files) {
            std::string source;
            if (mulBases || (containerBase && f == format.data))
                source = part(f->baseSuffix);
            else if (f == format.data)
                source = plan.savedContainer;
            plan.steps.push_back({f, std::move(source), part(f->patchSuffix), output(f)});
        }
    } else if (containerBase) {
        plan.install = InstallKind::CopyBaseFiles;
        plan.steps.push_back({format.data, dataBase, {}, output(format.data)});
    } else if (mulBases) {
        plan.install = InstallKind::ConvertBaseFiles;
        for (const GroupFile* f : files)
            plan.steps.push_back({f, part(f->baseSuffix), {}, output(f)});
    }
}

void PlanInstall(const PatchRun& run, const FileGroup& group, GroupPlan& plan)
{
    plan.action = GroupAction::Install;
    const DataFormat& format = run.FormatOf(group);
    if (format.IsContainer()) {
        PlanContainerInstall(run, format, plan);
        return;
    }
    const GameDirectory& dir = run.dir;
    const std::vector<const GroupFile*> files = format.ClientFiles();
    auto part = [&](std::string_view suffix) { return dir.PatchSetPart(run.patchSetName, suffix); };
    auto allExist = [&](std::string_view GroupFile::*suffix) { return AllExist(run, files, suffix); };
    // A set made from a current install may ship a container as its base: MUL files are
    // written from it, and it is no source for a merge of MUL files.
    auto isContainer = [&](const std::string& base) { return format.writeBase && uop::IsContainer(base); };
    const std::string dataBase = part(format.data->baseSuffix);
    const bool containerBase = FileExists(dataBase) && isContainer(dataBase);

    if (allExist(&GroupFile::patchSuffix)) {
        plan.install = InstallKind::Merge;
        // Each data file's source on its own: the base file where the set has one.
        for (const GroupFile* f : files) {
            std::string base = part(f->baseSuffix);
            std::string source = FileExists(base) && !containerBase ? std::move(base) : dir.BackupCopy(f->sourceSpelling);
            plan.steps.push_back({f, std::move(source), part(f->patchSuffix), run.Output(f->dataFile)});
        }
    } else if (containerBase) {
        plan.install = InstallKind::ConvertBaseFiles;
        for (const GroupFile* f : files)
            plan.steps.push_back({f, f == format.data ? dataBase : std::string(), {}, run.Output(f->dataFile)});
    } else if (allExist(&GroupFile::baseSuffix)) {
        plan.install = InstallKind::CopyBaseFiles;
        for (const GroupFile* f : files)
            plan.steps.push_back({f, part(f->baseSuffix), {}, run.Output(f->dataFile)});
        if (group.baseCopyIndexFirst && plan.steps.size() == 2)
            std::swap(plan.steps[0], plan.steps[1]);
    } else {
        // Recording the wanted tag now would take the group as installed for good: the files
        // that arrive later would never be applied.
        plan.tagAfter = plan.currentTag;
        for (std::string_view GroupFile::*suffix : {&GroupFile::patchSuffix, &GroupFile::baseSuffix})
            for (const GroupFile* f : files)
                if (!FileExists(part(f->*suffix)))
                    plan.missing.push_back(run.patchSetName + std::string(f->*suffix));
    }
}

}  // namespace

std::string PatchRun::Output(std::string_view dataFile) const
{
    return IntoCopies() ? JoinPath(target.folder, dataFile) : dir.File(dataFile);
}

std::string ReadStateTag(const IniFile& settings, const FileGroup& group)
{
    return settings.ReadString(kCustomSection, group.stateKey, kUnpatchedTag);
}

// The same key in the patch set file's [Custom].
std::string ReadWantedTag(const IniFile& patchSet, const FileGroup& group) { return ReadStateTag(patchSet, group); }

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
    plan.format = &run.FormatOf(group);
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

std::string MissingFilesText(const FileGroup& group, const GroupPlan& plan)
{
    std::string names;
    for (const std::string& name : plan.missing)
        names += (names.empty() ? "" : ", ") + name;
    return Tr(ProgramText::GroupFilesMissing, {{"group", std::string(group.name)}, {"files", names}});
}

bool CopyStep(PatchRun& run, const Message& message, const std::string& from, const std::string& to,
              const Message& errorMessage, bool failureSetsFlag)
{
    Report(run.progress, message);
    if (CopyFileReplacing(from, to))
        return true;
    if (failureSetsFlag)
        run.errorFlag = true;
    Report(run.progress, errorMessage);
    return false;
}

bool RemoveStep(PatchRun& run, const Message& message, const std::string& copy, const Message& errorMessage,
                bool failureSetsFlag)
{
    Report(run.progress, message);
    if (RemoveFile(copy))
        return true;
    if (failureSetsFlag)
        run.errorFlag = true;
    Report(run.progress, errorMessage);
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
        } else if (plan.install == InstallKind::ConvertBaseFiles) {
            Report(run.progress, plan.steps.front().file->baseCopyMessage);
            plan.format->writeBase(plan, run.progress, beforeReplacing);
        } else if (plan.install == InstallKind::CopyBaseFiles) {
            beforeReplacing();
            for (const FileStep& s : plan.steps)
                CopyStep(run, s.file->baseCopyMessage, s.source, s.output, s.file->baseCopyError,
                         group.baseCopyFailureSetsFlag);
        } else {
            run.errorFlag = true;
            run.progress.box.Add(MissingFilesText(group, plan));
            return;
        }
        break;
    }
    WriteStateTag(run.State(), group, plan.tagAfter);
}

std::vector<BackupStep> PlanBackup(const GameDirectory& dir, const ClientLayout& layout, const PatchFlags& flags)
{
    std::vector<BackupStep> steps;
    for (const FileGroup& group : kFileGroups) {
        if (!(flags.*group.patchFlag))
            continue;
        const DataFormat& format = layout.Of(group.id);
        for (const GroupFile* f : format.ClientFiles()) {
            BackupStep step{f, dir.File(f->dataFile), dir.BackupCopy(f->dataFile), {}};
            if (FileExists(step.backup))
                continue;
            step.refusal = format.backupFault(*f, step.data);
            steps.push_back(std::move(step));
        }
    }
    return steps;
}

std::string RefusalLine(const Progress& progress, const BackupStep& step)
{
    const Message& m = step.file->backupRefused;
    // The language pack's line says it all; the program's own names the fault as well.
    return m.IsOwn() ? TextOf(progress, m) + " (" + step.refusal + ")" : TextOf(progress, m);
}

}  // namespace ostv
