// The multi group: multi.mul with its index multi.idx.
#include "patch/IndexedPatcher.h"
#include "patch/PatchEngine.h"
#include "patch/PatchState.h"
#include "platform/Files.h"

namespace ostv {

namespace {

const FileGroup kMulti{
    "PSMulti",
    "Multi_Checking",
    "Multi_Alreadyinstalled",
    {{"Multi_CopyFile2", "Patches\\Backup\\multi.mul", "multi.mul", "Multi_CopyFile2Error"},
     {"Multi_CopyFile1", "Patches\\Backup\\multi.idx", "multi.idx", "Multi_CopyFile1Error"}},
    true,
};

// Merges when the set has both patch files; otherwise, when both base files exist, copies them,
// data first, each failed copy setting the error flag; with neither pair nothing is written.
void Install(PatchRun& run)
{
    const std::string indexPatch = PatchSetFile(run, "_Multiidx.pch");
    const std::string dataPatch = PatchSetFile(run, "_Multi.pch");
    const std::string indexBase = PatchSetFile(run, "_Multiidx.org");
    const std::string dataBase = PatchSetFile(run, "_Multi.org");

    if (FileExists(indexPatch) && FileExists(dataPatch)) {
        // ChooseSource is handed the set's base suffix and the backup path for each of the two
        // sources.
        MergeIndexed(kMultiFormat,
                     {ChooseSource(run, "_Multiidx.org", "Patches\\Backup\\Multi.idx"),
                      ChooseSource(run, "_Multi.org", "Patches\\Backup\\Multi.mul"), indexPatch, dataPatch,
                      AppFile(run, "multi.idx"), AppFile(run, "multi.mul")},
                     run.progress);
    } else if (FileExists(dataBase) && FileExists(indexBase)) {
        CopyStep(run, "Multi_CopyBaseFile2", dataBase, AppFile(run, "multi.mul"), "Multi_CopyBaseFile2Error", true);
        CopyStep(run, "Multi_CopyBaseFile1", indexBase, AppFile(run, "multi.idx"), "Multi_CopyBaseFile1Error", true);
    }
}

}  // namespace

void RunMultiPhase(PatchRun& run, bool patchFlag)
{
    // RunPatchState reports the check, plans the group and writes its tag afterwards; Install is
    // the work it is given to run.
    RunPatchState(run, kMulti, patchFlag, [&] { Install(run); });
}

}  // namespace ostv
