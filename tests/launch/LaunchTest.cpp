// The launch sequence on temporary client directories, with the real patch engine and fake
// window check, update and shell.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

#include "TestSupport.h"
#include "launch/ClassicUo.h"
#include "launch/Launch.h"
#include "platform/Error.h"
#include "platform/GameDirectoryLock.h"
#include "platform/Paths.h"
#include "settings/Settings.h"

namespace ostv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The eight lines the four groups report when none needs work, in the order statics, map, multi,
// verdata; each "already installed" line begins with the shard name.
Lines AllInstalled(const std::string& shard)
{
    return {"Statics_Checking", shard + "Statics_Alreadyinstalled", "Map_Checking",
            shard + "Map_Alreadyinstalled", "Multi_Checking", shard + "Multi_Alreadyinstalled",
            "Verdata_Checking", shard + "Verdata_Alreadyinstalled"};
}

// What follows the groups with every switch on: address, account and password written, success,
// client start. The switch test builds shorter tails from these lines.
const Lines kFullTail = {"Patch_WriteIPinLogincfg", "Patch_WriteAccountinUOcfg", "Patch_WritePasswordinUOcfg",
                         "Patch_PatchingSuccessfull", "Patch_StatingClient"};

// Concatenates the parts in order, so an expected box reads as heading, group lines and tail.
Lines Join(std::initializer_list<Lines> parts)
{
    Lines out;
    for (const Lines& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.Write("uo.exe", "not a real program");
        // login.cfg starts with a comment line and uo.cfg holds a second key, so expectations can
        // show which lines a rewrite keeps.
        dir.Write("login.cfg", "; keep\r\nLoginServer=old\r\n");
        dir.Write("uo.cfg", "AcctID=old\r\nScreen=1\r\n");
        fs::create_directories(dir.Path("Patches/Backup"));
    }

    // Profile 0 with the given patch set; the rest of its keys are fixed.
    void Profile(const std::string& patchSet, const std::string& extraCustom = "")
    {
        // Rewrites ostv.ini with profile 0 alone: an absolute path to uo.exe, its own address and
        // password, and extraCustom as the whole [Custom] section.
        dir.Write("ostv.ini", "[Clients]\r\nClient#0Account=hero\r\nClient#0Client=" + dir.Root() + "uo.exe\r\nClient#0Patch=" + patchSet +
                                  "\r\nClient#0Shard=Home\r\nClient#0IP=profile.example,2593\r\nClient#0PW=~rp\x80\r\n"
                                  "[Custom]\r\n" + extraCustom);
    }

    Lines Box() const { return box.Lines(); }

    test::TempDir dir;
    test::RecordingView view;
    MessageList box{&view};
    Gauge gauge{&view};
    test::NameTexts texts;
    Progress progress{box, gauge, texts};
    IniFile settings{dir.Root() + "ostv.ini"};

    // Fake client windows: the check reports one line per window and returns true when there is
    // any.
    int clientWindows = 0;
    int clientChecks = 0;
    int updateCalls = 0;
    bool updateFails = false;
    // Runs inside the fake update with the set's IniFile, so a test can edit the set or start a
    // nested run mid-update.
    std::function<void(IniFile&)> duringUpdate;
    std::vector<std::string> opened;

    // Callbacks in order: update (returning updateFails), client-window check, shell open, stop
    // request, two left empty, process start. The lambdas capture this and read stopAtCheck,
    // stopChecks and started only when called, after construction, so declaring those below the
    // launcher does not matter.
    Launcher launcher{LaunchEnvironment{
        GameDirectory(dir.Root()), settings, progress,
        [this](IniFile& patchSet, const PatchSetUpdate&) {
            ++updateCalls;
            if (duringUpdate)
                duringUpdate(patchSet);
            return updateFails;
        },
        [this] {
            ++clientChecks;
            for (int i = 0; i < clientWindows; ++i)
                progress.Report("System_TheUOClientMustClosed");
            return clientWindows > 0;
        },
        [this](const std::string& path) { opened.push_back(path); },
        [this] { return stopAtCheck > 0 && ++stopChecks >= stopAtCheck; },
        {},
        {},
        [this](const std::string& program, const Lines& args, const std::string& workingDirectory) {
            // Records the program, its first four arguments and the working directory as one
            // string; at() throws std::out_of_range if fewer than four arguments come.
            started.push_back(program + " " + args.at(0) + " " + args.at(1) + " " + args.at(2) + " " + args.at(3) +
                              " in " + workingDirectory);
        }}};
    int stopAtCheck = 0;  // the stop is asked for from this check on (0: never)
    // Counts stop checks: with stopAtCheck 4 the first three answer no, the fourth and later yes.
    int stopChecks = 0;
    std::vector<std::string> started;
};

TEST_F(LaunchTest, ClientWindowOpenReportsOneLinePerWindowAndNothingElse)
{
    // With one and then two windows the run stops at the check: the earlier line is cleared, one
    // line per window remains, login.cfg is untouched and nothing is opened.
    for (int windows : {1, 2}) {
        Profile("<OSI>");
        clientWindows = windows;
        box.Add("line of the previous run");
        EXPECT_EQ(launcher.Run(0), LaunchResult::ClientRunning);
        EXPECT_EQ(Box(), Lines(static_cast<std::size_t>(windows), "System_TheUOClientMustClosed"));
        EXPECT_EQ(dir.Read("login.cfg"), "; keep\r\nLoginServer=old\r\n");
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(LaunchTest, OsiProfileUsesItsOwnAddressAndOpensNoPatchSetFile)
{
    Profile("<OSI>");
#ifndef _WIN32
    // A file by that name must not be read: "<OSI>" has no patch set file.
    dir.Write("Patches/<OSI>.ini", "[AutoUpdate]\r\nAutoUpdate=1\r\n[Custom]\r\nIP=wrong\r\nPatchMap=1\r\n");
#endif
    // Angle brackets cannot appear in Windows file names, so the stray "<OSI>.ini" exists only
    // elsewhere; the profile's address and zero update calls show it was not read despite IP=wrong
    // and AutoUpdate=1.
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    EXPECT_EQ(Box(), Join({{"Title_Patch", ""}, AllInstalled("Home"), kFullTail}));
    EXPECT_EQ(updateCalls, 0);
    EXPECT_EQ(dir.Read("login.cfg"), "; keep\r\nLoginServer=profile.example,2593\r\n");
    // The old AcctID line is dropped, Screen=1 stays, and account and password keys are appended
    // after it.
    EXPECT_EQ(dir.Read("uo.cfg"), "Screen=1\r\nAcctID=hero\r\nRememberAcctPW=on\r\nAcctPassword=~rp\x80\r\n");
    EXPECT_EQ(opened, Lines{dir.Root() + "uo.exe"});
    EXPECT_FALSE(dir.Exists("Patches/Backup/map0.mul"));
    EXPECT_FALSE(launcher.Running());
    EXPECT_EQ(gauge.Percent(), 100) << "a launch that succeeded ends with a full bar";
}

TEST_F(LaunchTest, OsiProfileRestoresAPatchedGroup)
{
    // PSMap=shardmap records the map as patched; with the original in Backup, "<OSI>" copies it
    // back (Map_CopyFile) and sets PSMap to 0.
    Profile("<OSI>", "PSMap=shardmap\r\n");
    dir.Write("map0.mul", "patched");
    dir.Write("Patches/Backup/map0.mul", "original");
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    EXPECT_EQ(Box(), Join({{"Title_Patch", "", "Statics_Checking", "HomeStatics_Alreadyinstalled", "Map_Checking",
                            "Map_CopyFile", "Multi_Checking", "HomeMulti_Alreadyinstalled", "Verdata_Checking",
                            "HomeVerdata_Alreadyinstalled"},
                           kFullTail}));
    EXPECT_EQ(dir.Read("map0.mul"), "original");
    EXPECT_EQ(settings.ReadString("Custom", "PSMap", "?"), "0");
}

TEST_F(LaunchTest, ALaunchFirstRemovesWhatKilledLaunchesLeft)
{
    Profile("<OSI>");
    // Leftovers of interrupted runs: dot-prefixed names ending in ".ostv-" and a suffix, in the
    // game directory, Patches, Backup, a shard copy folder and the ClassicUO folder; ".profile"
    // lacks that ending and must survive.
    dir.Write(".map0.mul.ostv-0123456789ab", "part of a map");
    dir.Write("Patches/.SET_map0.pch.ostv-0123456789ab", "part of an update");
    dir.Write("Patches/Backup/.statics0.mul.ostv-0123456789ab", "part of a backup");
    dir.Write("Patches/Shards/SET/.map0.mul.ostv-0123456789ab", "part of a patched copy");
    dir.Write("Patches/ClassicUO/.Profile0.settings.json.ostv-0123456789ab", "part of ClassicUO's settings");
    dir.Write(".profile", "the user's own");
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    EXPECT_FALSE(dir.Exists("Patches/Shards/SET/.map0.mul.ostv-0123456789ab"));
    EXPECT_FALSE(dir.Exists("Patches/ClassicUO/.Profile0.settings.json.ostv-0123456789ab"));
    EXPECT_FALSE(dir.Exists(".map0.mul.ostv-0123456789ab"));
    EXPECT_FALSE(dir.Exists("Patches/.SET_map0.pch.ostv-0123456789ab"));
    EXPECT_FALSE(dir.Exists("Patches/Backup/.statics0.mul.ostv-0123456789ab"));
    EXPECT_TRUE(dir.Exists(".profile"));
}

TEST_F(LaunchTest, PatchSetAddressWinsOverTheProfilesOwn)
{
    Profile("SHARD");
    // The file is named in lower case while the profile says SHARD, yet its keys are used: its IP
    // replaces the profile's, and ShardName and Version fill the heading.
    dir.Write("Patches/shard.ini", "[Custom]\r\nShardName=Far Shard\r\nIP=patchset.example,2594\r\nVersion=v7\r\n");
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    EXPECT_EQ(Box(), Join({{"Title_PatchPart1Far ShardTitle_PatchPart2v7Title_PatchPart3", ""},
                           AllInstalled("Far Shard"), kFullTail}));
    EXPECT_EQ(updateCalls, 0);
    EXPECT_EQ(dir.Read("login.cfg"), "; keep\r\nLoginServer=patchset.example,2594\r\n");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(LaunchTest, MissingPatchSetFileWritesAnEmptyAddressAndRestores)
{
    // No Patches/GONE.ini exists: the heading has no shard name, login.cfg gets an empty server,
    // and the verdata recorded in PSVerdata is restored from Backup.
    Profile("GONE", "PSVerdata=old\r\n");
    dir.Write("verdata.mul", "patched");
    dir.Write("Patches/Backup/verdata.mul", "original");
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    const Lines box = Box();
    ASSERT_GE(box.size(), 2u);
    EXPECT_EQ(box[0], "Title_PatchPart1");
    EXPECT_NE(std::find(box.begin(), box.end(), "Verdata_CopyFile"), box.end());
    EXPECT_EQ(dir.Read("verdata.mul"), "original");
    EXPECT_EQ(dir.Read("login.cfg"), "; keep\r\nLoginServer=\r\n");
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(LaunchTest, SwitchesDecideWhichFilesAreWrittenAndWhetherTheClientStarts)
{
    struct Case {
        const char* custom;
        Lines tail;
        bool login, uo, start;
    };
    // Each case: [Custom] switches, the tail after the groups, whether login.cfg and uo.cfg are
    // written, and whether the client starts.
    const std::vector<Case> cases = {
        {"", kFullTail, true, true, true},
        {"WriteLogin=0\r\nWriteConfig=0\r\nRunClient=0\r\n", {"Patch_PatchingSuccessfull"}, false, false, false},
        {"WriteLogin=0\r\n", {"Patch_WriteAccountinUOcfg", "Patch_WritePasswordinUOcfg", "Patch_PatchingSuccessfull",
                              "Patch_StatingClient"}, false, true, true},
        {"WriteConfig=0\r\nRunClient=0\r\n", {"Patch_WriteIPinLogincfg", "Patch_PatchingSuccessfull"}, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.custom);
        Profile("<OSI>", c.custom);
        // A file whose switch is off must not even be opened: it is missing.
        fs::remove(dir.Path("login.cfg"));
        fs::remove(dir.Path("uo.cfg"));
        // Only files whose switch is on are recreated, empty; opening a missing one throws an
        // Error, as the unhandled-error test shows.
        if (c.login)
            dir.Write("login.cfg", "");
        if (c.uo)
            dir.Write("uo.cfg", "");
        opened.clear();
        EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
        EXPECT_EQ(Box(), Join({{"Title_Patch", ""}, AllInstalled("Home"), c.tail}));
        EXPECT_EQ(opened.size(), c.start ? 1u : 0u);
    }
}

TEST_F(LaunchTest, MissingClientProgramIsReportedAndNotStarted)
{
    fs::create_directories(dir.Path("clientdir"));
    // An empty path, a missing file and a directory each end with the start line and a not-found
    // line; the run still counts as finished.
    for (const std::string& client : {std::string(), dir.Root() + "missing.exe", dir.Root() + "clientdir"}) {
        SCOPED_TRACE(client);
        Profile("<OSI>");
        settings.WriteString("Clients", "Client#0Client", client);
        EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
        const Lines box = Box();
        ASSERT_GE(box.size(), 2u);
        EXPECT_EQ(Lines(box.end() - 2, box.end()), (Lines{"Patch_StatingClient", "Patch_ClientNotFound"}));
        EXPECT_TRUE(opened.empty());
    }
}

TEST_F(LaunchTest, ClientProgramIsFoundWithoutRegardToCase)
{
    Profile("<OSI>");
    // The profile names UO.EXE; the shell gets a path equal to it ignoring case that names the
    // existing file.
    settings.WriteString("Clients", "Client#0Client", dir.Root() + "UO.EXE");
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_TRUE(EqualsNoCase(opened[0], dir.Root() + "uo.exe")) << opened[0];
    EXPECT_TRUE(fs::is_regular_file(opened[0]));  // the shell is given a name that exists
}

TEST_F(LaunchTest, FailedBackupKeepsTheClientFromStarting)
{
    Profile("SHARD");
    // statics0.mul has the wrong size, so its backup fails; the other groups still report
    // (verdata's line is last), but no Patch_ line follows, no backup is left, login.cfg keeps its
    // server, nothing starts and the gauge is not full.
    dir.Write("Patches/SHARD.ini", "[Custom]\r\nShardName=S\r\nIP=x\r\nPatchStatics=1\r\nPSStatic=s1\r\n");
    dir.Write("statics0.mul", "wrong size");
    dir.Write("staidx0.mul", "index");
    EXPECT_EQ(launcher.Run(0), LaunchResult::GroupFailed);
    const Lines box = Box();
    ASSERT_FALSE(box.empty());
    EXPECT_EQ(box.front(), "Backup_Message001_Error002");
    EXPECT_EQ(box.back(), "SVerdata_Alreadyinstalled");
    for (const std::string& line : box)
        EXPECT_NE(line.rfind("Patch_", 0), 0u) << line;
    EXPECT_FALSE(dir.Exists("Patches/Backup/statics0.mul"));
    EXPECT_EQ(dir.Read("login.cfg"), "; keep\r\nLoginServer=old\r\n");
    EXPECT_TRUE(opened.empty());
    EXPECT_NE(gauge.Percent(), 100) << "only a launch that succeeded fills the bar";
}

TEST_F(LaunchTest, FailedUpdateStopsBeforeTheHeading)
{
    Profile("SHARD");
    dir.Write("Patches/SHARD.ini", "[AutoUpdate]\r\nAutoUpdate=1\r\n[Custom]\r\nPatchMap=1\r\nPSMap=m1\r\n");
    dir.Write("map0.mul", "map");
    // The update reports one line and fails; the run returns before the heading and the groups, so
    // map0.mul gets no backup and PSMap is never written.
    updateFails = true;
    duringUpdate = [this](IniFile&) { progress.Report("Autopatch_Feet"); };
    EXPECT_EQ(launcher.Run(0), LaunchResult::UpdateFailed);
    EXPECT_EQ(updateCalls, 1);
    EXPECT_EQ(Box(), Lines{"Autopatch_Feet"});
    EXPECT_FALSE(dir.Exists("Patches/Backup/map0.mul"));
    EXPECT_EQ(settings.ReadString("Custom", "PSMap", "none"), "none");
    EXPECT_EQ(dir.Read("login.cfg"), "; keep\r\nLoginServer=old\r\n");
    EXPECT_TRUE(opened.empty());
}

TEST_F(LaunchTest, PatchSetKeysAreReadAsTheUpdateLeftThem)
{
    Profile("SHARD");
    dir.Write("Patches/SHARD.ini", "[AutoUpdate]\r\nAutoUpdate=1\r\n[Custom]\r\nIP=before\r\nShardName=Old\r\n");
    // The hook rewrites the set's IP and ShardName; heading and login.cfg show the new values, so
    // the keys are read after the update.
    duringUpdate = [](IniFile& patchSet) {
        patchSet.WriteString("Custom", "IP", "after.example,2593");
        patchSet.WriteString("Custom", "ShardName", "New");
    };
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    EXPECT_EQ(updateCalls, 1);
    EXPECT_EQ(Box().front(), "Title_PatchPart1New");
    EXPECT_EQ(dir.Read("login.cfg"), "; keep\r\nLoginServer=after.example,2593\r\n");
}

TEST_F(LaunchTest, RunDuringATransferIsRefusedAndChangesNothing)
{
    Profile("SHARD");
    dir.Write("Patches/SHARD.ini", "[AutoUpdate]\r\nAutoUpdate=1\r\n[Custom]\r\nIP=x\r\n");
    bool nested = true;
    bool runningInside = false;
    // A run started inside the update is refused as already running while the outer run goes on;
    // the counts below show the refused run made no client check, clear or update.
    duringUpdate = [&](IniFile&) {
        progress.Report("Autopatch_Checking");
        runningInside = launcher.Running();
        nested = launcher.Run(0) != LaunchResult::AlreadyRunning;
    };
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    EXPECT_TRUE(runningInside);
    EXPECT_FALSE(nested);
    EXPECT_EQ(updateCalls, 1);
    EXPECT_EQ(clientChecks, 1);
    EXPECT_EQ(view.clears, 1);
    EXPECT_EQ(Box().front(), "Autopatch_Checking");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_FALSE(launcher.Running());
}

TEST_F(LaunchTest, UnhandledErrorEndsTheRunWhereItHappens)
{
    Profile("<OSI>");
    // Without login.cfg the run throws at the address step with a message naming the file; no
    // login.cfg is created, uo.cfg is untouched and the launcher is no longer running.
    fs::remove(dir.Path("login.cfg"));
    try {
        launcher.Run(0);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "The server address could not be written to login.cfg: the file is not in "
                                         "the game directory.\nCannot open file " + dir.Root() + "login.cfg");
    }
    EXPECT_EQ(Box().back(), "Patch_WriteIPinLogincfg");
    EXPECT_FALSE(dir.Exists("login.cfg"));
    EXPECT_EQ(dir.Read("uo.cfg"), "AcctID=old\r\nScreen=1\r\n");
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(launcher.Running());

    // uo.cfg missing: login.cfg was rewritten before the error.
    dir.Write("login.cfg", "");
    fs::remove(dir.Path("uo.cfg"));
    EXPECT_THROW(launcher.Run(0), Error);
    EXPECT_EQ(Box().back(), "Patch_WriteAccountinUOcfg");
    EXPECT_EQ(dir.Read("login.cfg"), "LoginServer=profile.example,2593\r\n");
    EXPECT_TRUE(opened.empty());
}

// Checks: after the update, then before each group. A group is finished, the next not begun.
TEST_F(LaunchTest, AStopEndsTheRunBetweenGroupsBeforeTheClientConfiguration)
{
    Profile("<OSI>", "PSMap=shardmap\r\nPSMulti=shardmulti\r\n");
    dir.Write("map0.mul", "patched");
    dir.Write("Patches/Backup/map0.mul", "original");
    // Checks fall after the update and before statics, map and multi, so the fourth stops before
    // multi: map was restored with PSMap 0, PSMulti is untouched, and the lock file is gone.
    stopAtCheck = 4;
    try {
        launcher.Run(0);
        ADD_FAILURE() << "no stop";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), LaunchStopped().what());
    }
    EXPECT_EQ(Box().back(), "Map_CopyFile");
    EXPECT_EQ(dir.Read("map0.mul"), "original");
    EXPECT_EQ(settings.ReadString("Custom", "PSMap", "?"), "0");
    EXPECT_EQ(settings.ReadString("Custom", "PSMulti", "?"), "shardmulti");
    EXPECT_EQ(dir.Read("login.cfg"), "; keep\r\nLoginServer=old\r\n");
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(launcher.Running());
    EXPECT_FALSE(dir.Exists(kLockFileName));
}

TEST_F(LaunchTest, PressOfAButtonInNoSlotOnlyClearsAndChecks)
{
    Profile("<OSI>");
    // No value, 30 and -1 name no profile: each press clears the box and makes one client check,
    // nothing more.
    for (std::optional<int> index : {std::optional<int>(), std::optional<int>(30), std::optional<int>(-1)}) {
        box.Add("line of the previous run");
        const int checks = clientChecks;
        EXPECT_EQ(launcher.Run(index), LaunchResult::NoProfile);
        EXPECT_TRUE(Box().empty());
        EXPECT_EQ(clientChecks, checks + 1);
    }
    EXPECT_EQ(dir.Read("login.cfg"), "; keep\r\nLoginServer=old\r\n");
    EXPECT_TRUE(opened.empty());
}

TEST_F(LaunchTest, ClassicUoProfileLeavesTheClientsFilesAndStartsWhileAClientRuns)
{
    const std::string cuo = dir.Root() + "cuo/ClassicUO";
    dir.Write("cuo/ClassicUO", "");
    // No [Custom] section, and a client window is reported open, yet the run finishes without
    // asking for the window check at all.
    dir.Write("ostv.ini", "[Clients]\r\nClient#0Account=hero\r\nClient#0Client=" + cuo +
                              "\r\nClient#0Patch=<OSI>\r\nClient#0Shard=Home\r\nClient#0IP=profile.example,2593\r\n"
                              "Client#0PW=nop\r\n");
    clientWindows = 1;
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    const ClassicUoFiles files = ClassicUoFilesOf(GameDirectory(dir.Root()), 0);
    // No login.cfg or uo.cfg lines: after the groups come success, the start line and the
    // ClassicUO start description.
    EXPECT_EQ(Box(), Join({{"Title_Patch", ""}, AllInstalled("Home"),
                           {"Patch_PatchingSuccessfull", "Patch_StatingClient", DescribeClassicUoStart(cuo, files)}}));
    EXPECT_EQ(clientChecks, 0);
    const Lines args = ClassicUoArguments(files);
    // The started program is the normalized path with ClassicUO's four arguments, run in its
    // working directory.
    EXPECT_EQ(started, Lines{fs::path(cuo).lexically_normal().string() + " " + args[0] + " " + args[1] + " " + args[2] +
                             " " + args[3] + " in " + ClassicUoWorkingDirectory(cuo)});
    EXPECT_EQ(dir.Read("login.cfg"), "; keep\r\nLoginServer=old\r\n");
    EXPECT_EQ(dir.Read("uo.cfg"), "AcctID=old\r\nScreen=1\r\n");
    // "<OSI>" on untouched files: ClassicUO reads the game directory's own.
    EXPECT_EQ(dir.Read("Patches/ClassicUO/Profile0.uofiles.txt").find('='), std::string::npos);
    EXPECT_NE(dir.Read("Patches/ClassicUO/Profile0.settings.json").find("\"ip\": \"profile.example\""), std::string::npos);

    // Its program gone: the files are still written, and the start says it is missing.
    fs::remove(dir.Path("cuo/ClassicUO"));
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    EXPECT_EQ(Box().back(), "Patch_ClientNotFound");
    // Still one entry: the second run started nothing.
    EXPECT_EQ(started.size(), 1u);
}

}  // namespace
}  // namespace ostv
