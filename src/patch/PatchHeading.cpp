// The heading that opens the patch phase of a launch.
#include "patch/PatchEngine.h"

namespace ostv {

void ReportPatchHeading(PatchRun& run, const std::string& versionText)
{
    const Progress& p = run.progress;
    if (run.IsOsi())
        p.Report("Title_Patch");
    else if (versionText.empty())  // no "(version )"
        p.box.Add(p.Text("Title_PatchPart1") + run.shardName);
    else
        p.box.Add(p.Text("Title_PatchPart1") + run.shardName + p.Text("Title_PatchPart2") + versionText +
                  p.Text("Title_PatchPart3"));
    p.box.Add("");
}

}  // namespace ostv
