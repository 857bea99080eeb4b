// The statics group: statics0.mul with its index staidx0.mul.
#include "patch/IndexedPatcher.h"
#include "patch/PatchEngine.h"
#include "patch/PatchState.h"
#include "platform/Files.h"

namespace ostv {

namespace {

// Two files, statics0.mul listed before its index staidx0.mul, each with its backup copy under
// Patches\Backup and its own message keys.
const FileGroup kStatics{
    "PSStatic",
    "Statics_Checking",
    "Statics_Alreadyinstalled",
    {{"Statics_CopyFile2", "Patches\\Backup\\statics0.mul", "statics0.mul", "Statics_CopyFile2Error"},
     {"Statics_CopyFile1", "Patches\\Backup\\staidx0.mul", "staidx0.mul", "Statics_CopyFile1Error"}},
    true,
};

// Picks the install from the patch set's files: a merge when both .pch files exist, otherwise a
// copy of both .org base files when both exist, otherwise nothing is written.
void Install(PatchRun& run)
{
    const std::string indexPatch = PatchSetFile(run, "_staidx0.pch");
    const std::string dataPatch = PatchSetFile(run, "_statics0.pch");
    const std::string indexBase = PatchSetFile(run, "_staidx0.org");
    const std::string dataBase = PatchSetFile(run, "_statics0.org");

    if (FileExists(dataPatch) && FileExists(indexPatch)) {
        // The index and data sources are each chosen between the set's .org base file and the
        // backup copy; both patches are laid over them into the run's staidx0.mul and
        // statics0.mul.
        MergeIndexed(kStaticsFormat,
                     {ChooseSource(run, "_staidx0.org", "Patches\\Backup\\staidx0.mul"),
                      ChooseSource(run, "_statics0.org", "Patches\\Backup\\statics0.mul"), indexPatch, dataPatch,
                      AppFile(run, "staidx0.mul"), AppFile(run, "statics0.mul")},
                     run.progress);
    } else if (FileExists(indexBase) && FileExists(dataBase)) {
        // A failed copy is reported, but with false as its last argument it leaves the error flag
        // unset; the data file's copy is tried whatever the index copy returned.
        CopyStep(run, "Statics_CopyBaseFile1", indexBase, AppFile(run, "staidx0.mul"), "Statics_CopyBaseFile1Error", false);
        CopyStep(run, "Statics_CopyBaseFile2", dataBase, AppFile(run, "statics0.mul"), "Statics_CopyBaseFile2Error", false);
    }
}

}  // namespace

void RunStaticsPhase(PatchRun& run, bool patchFlag)
{
    RunPatchState(run, kStatics, patchFlag, [&] { Install(run); });
}

}  // namespace ostv
