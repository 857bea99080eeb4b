/*
 * Carries out a profile launch and its dry run. Run takes the game directory lock, reads the
 * profile and the patch set, may run the update, and then drives the backup, the file-group phases
 * and the whole-file phase through one PatchRun. After that it writes the client configuration and
 * starts the client, and each refusal along the way ends the run with its own LaunchResult. Plan
 * walks the same steps with planning calls and fills a LaunchPlan instead of writing. When the
 * profile's client is the ClassicUo program, both steer the run to a copies folder and end in
 * FinishClassicUo or PlanClassicUo, leaving login.cfg and uo.cfg alone.
 */
#include "launch/Launch.h"

#include "launch/ClassicUoLaunch.h"
#include "launch/ClientConfig.h"
#include "launch/ClientDetection.h"
#include "patch/PatchEngine.h"
#include "patch/PatchSetInfo.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/GameDirectoryLock.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"
#include "settings/Settings.h"

namespace ostv {

std::string LaunchLockedText() { return Tr(ProgramText::LaunchLocked); }

Error LaunchStopped() { return Error(Tr(ProgramText::LaunchStopped)); }

namespace {

// Cleared on every way out of a run, the unhandled errors included.
class RunningMark {
public:
    explicit RunningMark(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningMark() { flag_ = false; }
    // Copying is deleted so that no second object can clear the flag while the first one still
    // marks the run.
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    // A reference to the launcher's flag, which must outlive the mark.
    bool& flag_;
};

// Profile slots run from 0 to kMaxProfiles - 1; an empty index, a negative one, or kMaxProfiles
// itself all give false.
bool InSlots(const std::optional<int>& index) { return index && *index >= 0 && *index < kMaxProfiles; }

// The set's files in Patches that the launch may read: the set file and the patch and base
// files of the groups it installs.
std::vector<std::string> SetFilesRead(const GameDirectory& dir, const std::string& set, const PatchFlags& flags)
{
    // The set file is always listed, even when the set turns every group off.
    std::vector<std::string> names{set + ".ini"};
    for (const FileGroup& group : kFileGroups) {
        // patchFlag is a pointer to a PatchFlags member; a group that the set turns off is read by
        // no launch, so its files are left out.
        if (!(flags.*group.patchFlag))
            continue;
        // Every group has a data file, and some also have an index file; a null index pointer is
        // skipped.
        for (const GroupFile* f : {&group.data, group.index}) {
            if (!f)
                continue;
            // An empty suffix means the group has no file of that kind. Only files present in
            // Patches are listed, each named as the set name plus the suffix.
            for (std::string_view suffix : {f->baseSuffix, f->patchSuffix})
                if (!suffix.empty() && FileExists(dir.PatchSetPart(set, suffix)))
                    names.push_back(set + std::string(suffix));
        }
    }
    return names;
}

}  // namespace

// ClassicUO takes the shard, the account and the copies from two files of its profile, not
// from login.cfg and uo.cfg, which stay as they are.
void Launcher::FinishClassicUo(const PatchRun& run, const Profile& profile, int profileIndex,
                               const std::string& serverAddress, const LaunchSwitches& switches,
                               const std::vector<FileOverride>& wholeFiles) const
{
    const Progress& progress = env_.progress;
    const GameDirectory& dir = run.dir;
    // The two files are chosen by profile slot, so each profile keeps its own pair.
    const ClassicUoFiles files = ClassicUoFilesOf(dir, profileIndex);
    const std::string settingsText = ClassicUoSettingsFor(profile, serverAddress, env_.dir);
    // The overrides for the copied groups come first, and the set's whole files are appended after
    // them.
    std::vector<FileOverride> overrides = ClassicUoOverrides(run, CopiedGroups(run));
    overrides.insert(overrides.end(), wholeFiles.begin(), wholeFiles.end());
    const std::string overridesText = OverrideFileText(overrides);
    // Both texts are built before anything is created or written, so an Error while building
    // either one leaves the folder and both files untouched.
    if (!CreateDirectory(dir.ClassicUoFolder()))
        throw CannotCreate(dir.ClassicUoFolder());
    WritePrivateFileIfChanged(files.settings, settingsText);
    WritePrivateFileIfChanged(files.overrides, overridesText);
    progress.Report("Patch_PatchingSuccessfull");
    // Success is reported before the client switch is read, so a run that must not start the
    // client still ends as patched.
    if (!switches.runClient)
        return;
    progress.Report("Patch_StatingClient");
    // A missing client is only reported; Run still returns Finished.
    if (!FileExists(profile.client)) {
        progress.Report("Patch_ClientNotFound");
        return;
    }
    progress.box.Add(DescribeClassicUoStart(profile.client, files));
    // Without startProgram, the start is described in the box but nothing is started.
    if (env_.startProgram)
        env_.startProgram(PathBytes(Locate(profile.client)), ClassicUoArguments(files),
                          ClassicUoWorkingDirectory(profile.client));
}

LaunchResult Launcher::Run(std::optional<int> profileIndex)
{
    // A second press while a run is under way is turned away here, before the mark is made, so
    // this call cannot clear the outer run's flag.
    if (running_)
        return LaunchResult::AlreadyRunning;
    RunningMark mark(running_);
    const Progress& progress = env_.progress;
    IniFile& settings = env_.settings;
    const GameDirectory& dir = env_.dir;

    progress.box.Clear();
    // The lock object lives until Run returns, so every step below runs while it exists.
    const std::optional<GameDirectoryLock> lock = GameDirectoryLock::TryAcquire(dir.LockFile());
    if (!lock) {
        progress.box.Add(LaunchLockedText());
        return LaunchResult::Locked;
    }
    // Recovery comes before the temporaries are removed and before any file of the set is read.
    if (env_.recoverInterruptedUpdate)
        env_.recoverInterruptedUpdate();
    RemoveStaleTemporaries(dir);  // what killed launches left behind; ours alone under the lock
    const bool inSlots = InSlots(profileIndex);
    const Profile profile = inSlots ? ReadProfile(settings, *profileIndex) : Profile{};
    // ClassicUO reads copies that are only ever replaced by rename, never the game directory's
    // files in place, so another client may run meanwhile.
    const bool classicUo = inSlots && IsClassicUoProgram(profile.client);
    // The client check comes before the slot check, so an open client is reported even for a press
    // in no slot. The ClassicUo branch skips it.
    if (!classicUo && env_.isClientRunning && env_.isClientRunning())
        return LaunchResult::ClientRunning;
    if (!inSlots)
        return LaunchResult::NoProfile;

    // For the OSI set, patchSet stays empty and the address and shard come from the profile
    // instead.
    std::optional<IniFile> patchSet;
    bool updateFailed = false;
    PatchSetInfo info;
    if (!IsOsiPatchSet(profile.patch)) {
        patchSet.emplace(OpenPatchSet(dir, profile.patch));
        info = ReadPatchSetInfo(*patchSet);
        if (info.update.enabled && env_.runAutoUpdate) {
            updateFailed = env_.runAutoUpdate(*patchSet, info.update);
            // Again from the file as the update left it: an archive may have replaced it.
            info = ReadPatchSetInfo(*patchSet);
        }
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
    // The first stop check falls after the update and before any file is verified or written.
    checkStop();
    // Only a non-OSI set is verified, and only when a checker is given; the list holds the files
    // that SetFilesRead finds now, after any update.
    if (patchSet && env_.checkSetFiles)
        if (const auto problem = env_.checkSetFiles(profile.patch, SetFilesRead(dir, profile.patch, info.flags))) {
            progress.box.Add(*problem);
            return LaunchResult::SetNotVerified;
        }

    // run carries the open set, or null for the OSI set. Every phase below shares it and may set
    // its errorFlag.
    PatchRun run{dir, settings, progress, profile.patch, patchSet ? &*patchSet : nullptr, info.shardName};
    std::optional<IniFile> copiesState;
    // copiesState is declared in Run's scope because run.target keeps a pointer into it for the
    // rest of the run.
    if (classicUo) {
        const std::string folder = CopiesFolderOf(dir, profile.patch);
        copiesState.emplace(JoinPath(folder, kCopiesStateFile));
        run.target = {folder, &*copiesState};
        RefuseCopiesInUse(run, info.flags);
        PrepareCopiesFolder(dir, profile.patch);
    }
    RunBackupPhase(run, info.flags);
    ReportPatchHeading(run, info.versionText);
    // Groups are handled in kFileGroups order. A group whose flag is off is still passed to
    // RunGroupPhase, with false.
    for (const FileGroup& group : kFileGroups) {
        checkStop();
        RunGroupPhase(run, group.id, info.flags.*group.patchFlag);
    }
    checkStop();
    // ClassicUO reads a set's whole files where they lie; the game directory stays as it is.
    std::vector<FileOverride> wholeFiles;
    if (classicUo) {
        const CustomFilesRead read = PlanCustomFilesRead(run, env_.sha256);
        for (const std::string& fault : read.faults)
            progress.box.Add(fault);
        // Any fault in the whole files counts as a failure, the same as an error set in the
        // game-directory phase.
        run.errorFlag = run.errorFlag || !read.faults.empty();
        for (const auto& [name, path] : read.files)
            wholeFiles.push_back({name, path});
    } else {
        RunCustomFilesPhase(run, env_.sha256);
    }
    // The flag is checked once, after all the groups and the whole files, so a failing group does
    // not keep the later ones from running.
    if (run.errorFlag)
        return LaunchResult::GroupFailed;
    checkStop();

    // The switches are read when they are needed, so a hand edit counts at the next press.
    const LaunchSwitches switches = ReadLaunchSwitches(settings);
    // The ClassicUo branch returns here, so login.cfg and uo.cfg are never rewritten for it.
    if (classicUo) {
        FinishClassicUo(run, profile, *profileIndex, info.serverAddress, switches, wholeFiles);
        return LaunchResult::Finished;
    }
    if (switches.writeLogin) {
        progress.Report("Patch_WriteIPinLogincfg");
        RewriteLoginCfg(dir, info.serverAddress);
    }
    if (switches.writeConfig) {
        progress.Report("Patch_WriteAccountinUOcfg");
        RewriteUoCfgAccount(dir, profile.account);
        progress.Report("Patch_WritePasswordinUOcfg");
        RewriteUoCfgPassword(dir, profile.password);
    }
    // The bar ends full: groups already in place leave it where their phase set it.
    progress.gauge.SetRange(0, 100, 100);
    progress.Report("Patch_PatchingSuccessfull");
    if (switches.runClient) {
        progress.Report("Patch_StatingClient");
        // StartClient reports a missing client itself; Run returns Finished either way.
        StartClient(profile.client, progress, env_.shellOpen);
    }
    return LaunchResult::Finished;
}

LaunchPlan Launcher::Plan(int profileIndex) const
{
    // Plan follows Run's steps with read-only planning calls. It takes no lock and checks neither
    // for client windows, for stop requests nor for set verification, and it never runs the
    // update.
    LaunchPlan plan;
    const GameDirectory& dir = env_.dir;
    plan.profileIndex = profileIndex;
    plan.profile = ReadProfile(env_.settings, profileIndex);
    plan.osi = IsOsiPatchSet(plan.profile.patch);

    std::optional<IniFile> patchSet;
    PatchSetInfo info;
    if (!plan.osi) {
        patchSet.emplace(OpenPatchSet(dir, plan.profile.patch));
        info = ReadPatchSetInfo(*patchSet);
        plan.update = info.update.enabled;
        plan.updateAddress = info.update.infoAddress;
    } else {
        info.serverAddress = plan.profile.ip;
        info.shardName = plan.profile.shard;
    }

    PatchRun run{dir, env_.settings, env_.progress, plan.profile.patch, patchSet ? &*patchSet : nullptr,
                 info.shardName};
    std::optional<IniFile> copiesState;
    plan.classicUo = IsClassicUoProgram(plan.profile.client);
    // As in Run, run.target is set before any planning call, so the plans below see the same
    // target that Run would use.
    if (plan.classicUo) {
        plan.copiesFolder = CopiesFolderOf(dir, plan.profile.patch);
        copiesState.emplace(JoinPath(plan.copiesFolder, kCopiesStateFile));
        run.target = {plan.copiesFolder, &*copiesState};
    }
    plan.layout = run.layout;
    plan.backups = PlanBackup(dir, run.layout, info.flags);
    // A refused backup step sets the error flag, as the backup phase does in a run, so it counts
    // toward groupFails.
    for (const BackupStep& b : plan.backups)
        run.errorFlag = run.errorFlag || b.Refused();
    for (const FileGroup& group : kFileGroups) {
        // Each group's plan is stored under its GroupId so that PlanClassicUo can look it up
        // again.
        GroupPlan& g = plan.groups[static_cast<std::size_t>(group.id)];
        g = PlanGroup(run, group, info.flags.*group.patchFlag);
        run.errorFlag = run.errorFlag || g.Fails();  // as the run itself: later groups are restored
    }
    plan.groupFails = run.errorFlag;
    CustomFilesRead wholeFilesRead;
    // For ClassicUo, only the refusals of the whole-file read go into customFiles; the files it
    // found are passed to PlanClassicUo to become overrides.
    if (plan.classicUo) {
        wholeFilesRead = PlanCustomFilesRead(run, env_.sha256);
        plan.customFiles.refusals = wholeFilesRead.faults;
    } else {
        plan.customFiles = PlanCustomFiles(run, env_.sha256);
    }
    // groupFails combines the backup, the groups and the whole files, which matches the single
    // errorFlag check in Run.
    plan.groupFails = plan.groupFails || plan.customFiles.Refused();

    plan.switches = ReadLaunchSwitches(env_.settings);
    plan.clientPath = plan.profile.client;
    plan.clientFound = FileExists(plan.clientPath);
    if (plan.classicUo) {
        PlanClassicUo(plan, run, info.serverAddress, wholeFilesRead);
        return plan;
    }
    // A file needed by a rewrite but not present is listed: login.cfg only with writeLogin, and
    // uo.cfg only with writeConfig.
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
        // The uo.cfg lines are the account lines followed by the password lines, the order in
        // which Run rewrites them.
        for (std::string& line : UoCfgPasswordLines(plan.profile.password))
            plan.uoCfgLines.push_back(std::move(line));
    }
    return plan;
}

void Launcher::PlanClassicUo(LaunchPlan& plan, const PatchRun& run, const std::string& serverAddress,
                             const CustomFilesRead& wholeFiles) const
{
    plan.classicUoFiles = ClassicUoFilesOf(run.dir, plan.profileIndex);
    plan.server = SplitServerAddress(serverAddress);
    // copied starts from what CopiedGroups finds in the copies folder and is then changed to the
    // state the planned run would leave.
    std::array<bool, 4> copied = CopiedGroups(run);
    for (const FileGroup& group : kFileGroups) {
        const GroupPlan& g = plan.groups[static_cast<std::size_t>(group.id)];
        bool& c = copied[static_cast<std::size_t>(group.id)];
        // A restore makes a group uncopied. An install that writes something makes it copied
        // unless its tag afterwards is kUnpatchedTag. Any other action keeps what CopiedGroups
        // found; for example, an Install whose kind is not Nothing and whose tag after is anything
        // else becomes true.
        if (g.action == GroupAction::Restore)
            c = false;
        else if (g.action == GroupAction::Install && g.install != InstallKind::Nothing)
            c = g.tagAfter != kUnpatchedTag;
    }
    // The settings text and the override text are built only to see whether they throw, and their
    // results are discarded. An Error becomes classicUoError instead of ending the plan.
    try {
        ClassicUoSettingsFor(plan.profile, serverAddress, env_.dir);
        plan.overrides = ClassicUoOverrides(run, copied);
        for (const auto& [name, path] : wholeFiles.files)
            plan.overrides.push_back({name, path});
        OverrideFileText(plan.overrides);
    } catch (const Error& e) {
        plan.classicUoError = e.what();
    }
    // The start is described only when the client exists, as in FinishClassicUo, which stops
    // before the start when the file is missing.
    if (plan.clientFound)
        plan.classicUoStart = DescribeClassicUoStart(plan.clientPath, plan.classicUoFiles);
}

}  // namespace ostv
