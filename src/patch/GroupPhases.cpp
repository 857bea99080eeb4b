// The four group phases: the patch-state decision with the merge of the group's format, and
// the merges of the MUL formats on a group's plan.
#include "patch/FormatFunctions.h"
#include "patch/IndexedPatcher.h"
#include "patch/MapPatcher.h"
#include "patch/PatchEngine.h"
#include "patch/VerdataPatcher.h"
#include "platform/Files.h"
#include "platform/ProgramTexts.h"

namespace ostv {

namespace {

// steps: data file, then index.
IndexedFiles IndexedFilesOf(const GroupPlan& plan)
{
    // at() throws std::out_of_range on a plan with fewer than two steps. The plan holds data first
    // and then index, but the braces list index before data for each of source, patch and output.
    const FileStep& data = plan.steps.at(0);
    const FileStep& index = plan.steps.at(1);
    return {index.source, data.source, index.patch, data.patch, index.output, data.output};
}

}  // namespace

// No accepted sizes means no test. A file whose size cannot be read is reported as missing, and
// one of any other size is reported with the size it has. For example, a 19171873-byte
// statics0.mul passes because that value is in kStaticsSizes.
std::string MulBackupFault(const GroupFile& file, const std::string& path)
{
    if (file.acceptedSizes.empty())
        return {};
    const auto size = FileSize(path);
    for (std::uint64_t s : file.acceptedSizes)
        if (size && *size == s)
            return {};
    return size ? Tr(ProgramText::BackupWrongSize, {{"size", std::to_string(*size)}}) : Tr(ProgramText::BackupMissing);
}

void MergeStatics(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing)
{
    MergeIndexed(kStaticsFormat, IndexedFilesOf(plan), progress, beforeReplacing);
}

void MergeMulMap(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing)
{
    // Map and verdata plans hold one step only, the data file.
    const FileStep& s = plan.steps.at(0);
    PatchMap(kMapGeometry, s.source, s.patch, s.output, progress, beforeReplacing);
}

void MergeMulMulti(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing)
{
    MergeIndexed(kMultiFormat, IndexedFilesOf(plan), progress, beforeReplacing);
}

void MergeMulVerdata(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing)
{
    const FileStep& s = plan.steps.at(0);
    MergeVerdata(s.source, s.patch, s.output, progress, beforeReplacing);
}

void RunGroupPhase(PatchRun& run, GroupId id, bool patchFlag)
{
    // RunPatchState decides from the recorded and wanted state whether a merge is needed. The
    // lambda dispatches through plan.format, so the layout's choice selects the MUL or the
    // container merge, and beforeReplacing is passed through unchanged.
    RunPatchState(run, Group(id), patchFlag, [&](const GroupPlan& plan, const std::function<void()>& beforeReplacing) {
        plan.format->merge(plan, run.progress, beforeReplacing);
    });
}

// Each phase is the same routine fixed to one group; the patch flag comes from the caller.
void RunStaticsPhase(PatchRun& run, bool patchFlag) { RunGroupPhase(run, GroupId::Statics, patchFlag); }
void RunMapPhase(PatchRun& run, bool patchFlag) { RunGroupPhase(run, GroupId::Map, patchFlag); }
void RunMultiPhase(PatchRun& run, bool patchFlag) { RunGroupPhase(run, GroupId::Multi, patchFlag); }
void RunVerdataPhase(PatchRun& run, bool patchFlag) { RunGroupPhase(run, GroupId::Verdata, patchFlag); }

}  // namespace ostv
