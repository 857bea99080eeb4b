// The four group phases: the patch-state decision with each group's own merge.
#include "patch/IndexedPatcher.h"
#include "patch/MapPatcher.h"
#include "patch/PatchEngine.h"
#include "patch/VerdataPatcher.h"

namespace ostv {

namespace {

// steps: data file, then index.
IndexedFiles IndexedFilesOf(const GroupPlan& plan)
{
    const FileStep& data = plan.steps.at(0);
    const FileStep& index = plan.steps.at(1);
    return {index.source, data.source, index.patch, data.patch, index.output, data.output};
}

}  // namespace

void RunGroupPhase(PatchRun& run, GroupId id, bool patchFlag)
{
    RunPatchState(run, Group(id), patchFlag, [&](const GroupPlan& plan) {
        const FileStep& first = plan.steps.at(0);
        switch (id) {
        case GroupId::Statics:
            MergeIndexed(kStaticsFormat, IndexedFilesOf(plan), run.progress);
            break;
        case GroupId::Map:
            PatchMap(kMapGeometry, first.source, first.patch, first.output, run.progress);
            break;
        case GroupId::Multi:
            MergeIndexed(kMultiFormat, IndexedFilesOf(plan), run.progress);
            break;
        case GroupId::Verdata:
            MergeVerdata(first.source, first.patch, first.output, run.progress);
            break;
        }
    });
}

void RunStaticsPhase(PatchRun& run, bool patchFlag) { RunGroupPhase(run, GroupId::Statics, patchFlag); }
void RunMapPhase(PatchRun& run, bool patchFlag) { RunGroupPhase(run, GroupId::Map, patchFlag); }
void RunMultiPhase(PatchRun& run, bool patchFlag) { RunGroupPhase(run, GroupId::Multi, patchFlag); }
void RunVerdataPhase(PatchRun& run, bool patchFlag) { RunGroupPhase(run, GroupId::Verdata, patchFlag); }

}  // namespace ostv
