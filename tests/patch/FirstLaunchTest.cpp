/*
 * Runs a whole patch launch over synthetic full-size client files. Launch runs the backup phase,
 * the heading, and then the statics, map, multi and verdata phases, in that order, with one set of
 * flags. The test installs a generated patch set, launches again to see only already-installed
 * messages, and then launches <OSI> with no flags to restore every file from its backup copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "PatchFixture.h"
#include "Synth.h"

namespace ostv {
namespace {

using test::Client;
using Lines = std::vector<std::string>;

// Clears the box first, so each launch's lines can be checked alone.
void Launch(Client& c, PatchRun& run, const PatchFlags& flags)
{
    c.box.Clear();
    RunBackupPhase(run, flags);
    ReportPatchHeading(run, "1.0");
    RunStaticsPhase(run, flags.statics);
    RunMapPhase(run, flags.map);
    RunMultiPhase(run, flags.multi);
    RunVerdataPhase(run, flags.verdata);
}

bool Contains(const Lines& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Full-size synthetic client files: install, install again, then back to the game's own files.
TEST(FirstLaunch, InstallAlreadyInstalledAndRestoreWithFullSizeFiles)
{
    Client c;
    synth::WriteClient(c.dir.Root(), 7);
    std::filesystem::create_directories(c.dir.Path("Patches/Backup"));
    synth::PatchSetOptions options;
    options.tag = "t1";
    synth::WritePatchSet(c.dir.Root(), "SYN", 7, options);
    // Everything after the first 10 characters of the set file is passed to each run as its custom
    // lines.
    const std::string customLines = c.dir.Read("Patches/SYN.ini").substr(10);
    const PatchFlags all{true, true, true, true};
    const char* files[] = {"statics0.mul", "staidx0.mul", "map0.mul", "multi.mul", "multi.idx", "verdata.mul"};
    const char* keys[] = {"PSStatic", "PSMap", "PSMulti", "PSVerdata"};

    PatchRun first = c.Run("SYN", customLines, "Synthetic SYN");
    Launch(c, first, all);
    EXPECT_FALSE(first.errorFlag);
    // Only the first six lines are backup messages; the patch phases' lines follow them.
    EXPECT_EQ(Lines(c.Lines().begin(), c.Lines().begin() + 6),
              (Lines{"Backup_Message001", "Backup_Message002", "Backup_Message003", "Backup_Message005",
                     "Backup_Message004", "Backup_Message006"}));
    for (const char* key : keys)
        EXPECT_EQ(c.Tag(key), "t1") << key;
    for (const char* f : files)
        EXPECT_NE(c.Big(f), c.Big(std::string("Patches/Backup/") + f)) << f << " is patched";
    // A full install leaves no hidden files behind.
    EXPECT_TRUE(c.HiddenFiles().empty());

    PatchRun second = c.Run("SYN", customLines, "Synthetic SYN");
    Launch(c, second, all);
    EXPECT_EQ(c.Lines(), (Lines{"Title_PatchPart1Synthetic SYNTitle_PatchPart21.0Title_PatchPart3", "",
                                "Statics_Checking", "Synthetic SYNStatics_Alreadyinstalled", "Map_Checking",
                                "Synthetic SYNMap_Alreadyinstalled", "Multi_Checking", "Synthetic SYNMulti_Alreadyinstalled",
                                "Verdata_Checking", "Synthetic SYNVerdata_Alreadyinstalled"}));

    PatchRun osi = c.Run("<OSI>", "", "Home");
    // Empty flags back up nothing, and each phase copies its files back from Patches/Backup and
    // sets its tag to 0.
    Launch(c, osi, {});
    EXPECT_FALSE(osi.errorFlag);
    for (const char* line : {"Statics_CopyFile2", "Statics_CopyFile1", "Map_CopyFile", "Multi_CopyFile2",
                             "Multi_CopyFile1", "Verdata_CopyFile"})
        EXPECT_TRUE(Contains(c.Lines(), line)) << line;
    for (const char* f : files)
        EXPECT_TRUE(c.Big(f) == c.Big(std::string("Patches/Backup/") + f)) << f << " is restored";
    for (const char* key : keys)
        EXPECT_EQ(c.Tag(key), "0") << key;
}

}  // namespace
}  // namespace ostv
