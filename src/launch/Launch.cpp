#include "launch/Launch.h"

#include "launch/ClientConfig.h"
#include "launch/ClientDetection.h"
#include "patch/PatchEngine.h"
#include "patch/PatchSetInfo.h"
#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/GameDirectoryLock.h"
#include "settings/Settings.h"

namespace ostv {

const char* const kLaunchLockedText =
    "Another Ostrevan is preparing the game client in this directory. Please wait until it has "
    "finished, then try again.";

Error LaunchStopped() { return Error("The launch was stopped before it had finished"); }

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

bool InSlots(const std::optional<int>& index) { return index && *index >= 0 && *index < kMaxProfiles; }

}  // namespace

LaunchResult Launcher::Run(std::optional<int> profileIndex)
{
    if (running_)
        return LaunchResult::AlreadyRunning;
    RunningMark mark(running_);
    const Progress& progress = env_.progress;
    IniFile& settings = env_.settings;
    const GameDirectory dir(env_.appDir);

    progress.box.Clear();
    const std::optional<GameDirectoryLock> lock = GameDirectoryLock::TryAcquire(env_.appDir);
    if (!lock) {
        progress.box.Add(kLaunchLockedText);
        return LaunchResult::Locked;
    }
    RemoveStaleTemporaries(dir);  // what killed launches left behind; ours alone under the lock
    if (env_.isClientRunning && env_.isClientRunning())
        return LaunchResult::ClientRunning;
    if (!InSlots(profileIndex))
        return LaunchResult::NoProfile;
    const Profile profile = ReadProfile(settings, *profileIndex);

    std::optional<IniFile> patchSet;
    bool updateFailed = false;
    PatchSetInfo info;
    if (!IsOsiPatchSet(profile.patch)) {
        patchSet.emplace(OpenPatchSet(dir, profile.patch));
        if (ReadPatchSetInfo(*patchSet).autoUpdate && env_.runAutoUpdate)
            updateFailed = env_.runAutoUpdate(*patchSet);
        // Read after the update, from the file as the update left it.
        info = ReadPatchSetInfo(*patchSet);
    } else {
        info.serverAddress = profile.ip;
        info.shardName = profile.shard;
    }
    if (updateFailed)
        return LaunchResult::UpdateFailed;
    // A group is never left half-made: a stop waits for the group under way.
    const auto checkStop = [&] {
        if (env_.stopRequested && env_.stopRequested())
            throw LaunchStopped();
    };
    checkStop();

    PatchRun run{env_.appDir, settings, progress, profile.patch, patchSet ? &*patchSet : nullptr, info.shardName};
    RunBackupPhase(run, info.flags);
    ReportPatchHeading(run, info.versionText);
    for (const FileGroup& group : kFileGroups) {
        checkStop();
        RunGroupPhase(run, group.id, info.flags.*group.patchFlag);
    }
    checkStop();
    RunCustomFilesPhase(run, env_.sha256);
    if (run.errorFlag)
        return LaunchResult::GroupFailed;
    checkStop();

    // The switches are read when they are needed, so a hand edit counts at the next press.
    const LaunchSwitches switches = ReadLaunchSwitches(settings);
    if (switches.writeLogin) {
        progress.Report("Patch_WriteIPinLogincfg");
        RewriteLoginCfg(env_.appDir, info.serverAddress);
    }
    if (switches.writeConfig) {
        progress.Report("Patch_WriteAccountinUOcfg");
        RewriteUoCfgAccount(env_.appDir, profile.account);
        progress.Report("Patch_WritePasswordinUOcfg");
        RewriteUoCfgPassword(env_.appDir, profile.password);
    }
    // The bar ends full: groups already in place leave it where their phase set it.
    progress.gauge.SetRange(0, 100, 100);
    progress.Report("Patch_PatchingSuccessfull");
    if (switches.runClient) {
        progress.Report("Patch_StatingClient");
        StartClient(profile.client, progress, env_.shellOpen);
    }
    return LaunchResult::Finished;
}

LaunchPlan Launcher::Plan(int profileIndex) const
{
    LaunchPlan plan;
    const GameDirectory dir(env_.appDir);
    plan.profileIndex = profileIndex;
    plan.profile = ReadProfile(env_.settings, profileIndex);
    plan.osi = IsOsiPatchSet(plan.profile.patch);

    std::optional<IniFile> patchSet;
    PatchSetInfo info;
    if (!plan.osi) {
        patchSet.emplace(OpenPatchSet(dir, plan.profile.patch));
        info = ReadPatchSetInfo(*patchSet);
        plan.update = info.autoUpdate;
        plan.updateAddress = info.updateInfoAddress;
    } else {
        info.serverAddress = plan.profile.ip;
        info.shardName = plan.profile.shard;
    }

    PatchRun run{env_.appDir, env_.settings, env_.progress, plan.profile.patch, patchSet ? &*patchSet : nullptr,
                 info.shardName};
    plan.layout = run.layout;
    plan.backups = PlanBackup(dir, run.layout, info.flags);
    for (const BackupStep& b : plan.backups)
        run.errorFlag = run.errorFlag || b.Refused();
    for (const FileGroup& group : kFileGroups) {
        GroupPlan& g = plan.groups[static_cast<std::size_t>(group.id)];
        g = PlanGroup(run, group, info.flags.*group.patchFlag);
        run.errorFlag = run.errorFlag || g.Fails();  // as the run itself: later groups are restored
    }
    plan.groupFails = run.errorFlag;
    plan.customFiles = PlanCustomFiles(run, env_.sha256);
    plan.groupFails = plan.groupFails || plan.customFiles.Refused();

    plan.switches = ReadLaunchSwitches(env_.settings);
    auto needs = [&](const char* name) {
        if (!FileExists(dir.File(name)))
            plan.missingConfigFiles.push_back(dir.File(name));
    };
    if (plan.switches.writeLogin) {
        plan.loginCfgLines = LoginCfgLines(info.serverAddress);
        needs("login.cfg");
    }
    if (plan.switches.writeConfig) {
        needs("uo.cfg");
        plan.uoCfgLines = UoCfgAccountLines(plan.profile.account);
        for (std::string& line : UoCfgPasswordLines(plan.profile.password))
            plan.uoCfgLines.push_back(std::move(line));
    }
    plan.clientPath = plan.profile.client;
    plan.clientFound = FileExists(plan.clientPath);
    return plan;
}

}  // namespace ostv
