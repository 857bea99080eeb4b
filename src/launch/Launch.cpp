#include "launch/Launch.h"

#include "launch/ClientConfig.h"
#include "launch/ClientDetection.h"
#include "patch/PatchEngine.h"
#include "platform/AtomicFile.h"
#include "progress/ProfileSlots.h"
#include "settings/Settings.h"

namespace ostv {

namespace {

// Cleared on every way out of a run, the unhandled errors included.
class RunningMark {
public:
    explicit RunningMark(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningMark() { flag_ = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    bool& flag_;
};

}  // namespace

bool Launcher::Run(std::optional<int> profileIndex)
{
    if (running_)
        return false;
    RunningMark mark(running_);
    RemoveStaleTemporaries(env_.appDir);  // what killed launches left behind
    const Progress& progress = env_.progress;
    IniFile& settings = env_.settings;

    progress.box.Clear();
    if (env_.isClientRunning && env_.isClientRunning())
        return true;
    if (!profileIndex || *profileIndex < 0 || *profileIndex >= kProfileSlots)
        return true;
    const int n = *profileIndex;

    const std::string patchSetName = settings.ReadString(kClientsSection, ProfileKey(n, "Patch"), "");
    std::optional<IniFile> patchSet;
    bool updateFailed = false;
    PatchFlags flags;
    std::string shardName;
    std::string serverAddress;
    std::string versionText;

    if (patchSetName != kOsiPatchSet) {
        patchSet.emplace(OpenPatchSet(env_.appDir, patchSetName));
        if (patchSet->ReadBool("AutoUpdate", "AutoUpdate", false) && env_.runAutoUpdate)
            updateFailed = env_.runAutoUpdate(*patchSet);
        // Read after the update, from the file as the update left it.
        shardName = patchSet->ReadString(kCustomSection, "ShardName", "");
        flags.statics = patchSet->ReadBool(kCustomSection, "PatchStatics", false);
        flags.map = patchSet->ReadBool(kCustomSection, "PatchMap", false);
        flags.multi = patchSet->ReadBool(kCustomSection, "PatchMulti", false);
        flags.verdata = patchSet->ReadBool(kCustomSection, "PatchVerdata", false);
        serverAddress = patchSet->ReadString(kCustomSection, "IP", "");
        versionText = patchSet->ReadString(kCustomSection, "Version", "");
    } else {
        serverAddress = settings.ReadString(kClientsSection, ProfileKey(n, "IP"), "");
        shardName = settings.ReadString(kClientsSection, ProfileKey(n, "Shard"), "");
    }
    if (updateFailed)
        return true;

    PatchRun run{env_.appDir, settings, progress, patchSetName, patchSet ? &*patchSet : nullptr, shardName};
    RunBackupPhase(run, flags);
    ReportPatchHeading(run, versionText);
    RunStaticsPhase(run, flags.statics);
    RunMapPhase(run, flags.map);
    RunMultiPhase(run, flags.multi);
    RunVerdataPhase(run, flags.verdata);
    if (run.errorFlag)
        return true;

    const std::string account = settings.ReadString(kClientsSection, ProfileKey(n, "Account"), "");
    const std::string clientPath = settings.ReadString(kClientsSection, ProfileKey(n, "Client"), "");
    const std::string storedPassword = settings.ReadString(kClientsSection, ProfileKey(n, "PW"), "");

    // The switches are read when they are needed, so a hand edit counts at the next press.
    if (settings.ReadBool(kCustomSection, "WriteLogin", true)) {
        progress.Report("Patch_WriteIPinLogincfg");
        RewriteLoginCfg(env_.appDir, serverAddress);
    }
    if (settings.ReadBool(kCustomSection, "WriteConfig", true)) {
        progress.Report("Patch_WriteAccountinUOcfg");
        RewriteUoCfgAccount(env_.appDir, account);
        progress.Report("Patch_WritePasswordinUOcfg");
        RewriteUoCfgPassword(env_.appDir, storedPassword);
    }
    progress.Report("Patch_PatchingSuccessfull");
    if (settings.ReadBool(kCustomSection, "RunClient", true)) {
        progress.Report("Patch_StatingClient");
        StartClient(clientPath, progress, env_.shellOpen);
    }
    return true;
}

}  // namespace ostv
