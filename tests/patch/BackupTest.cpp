/*
 * Tests the backup phase, which copies each flagged group's client files into Patches/Backup once,
 * and the heading printed before patching. WriteDataFiles makes sparse files of chosen sizes, so
 * the size checks can be met or missed without real data. Each test builds a Client, takes a
 * PatchRun for a set, and calls RunBackupPhase with flags for the statics, map, multi and verdata
 * groups in that order. It then compares the message keys and the run's error flag.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PatchFixture.h"

namespace ostv {
namespace {

using test::Client;
using Lines = std::vector<std::string>;

// The statics and multi sizes the phase accepts; other sizes of these two files are refused, as
// SizesAndFailures shows, except for the second accepted statics size there.
constexpr std::uint64_t kStatics = 21971754;
constexpr std::uint64_t kMulti = 341208;

// Data files of the given sizes (sparse, so full sizes cost nothing).
void WriteDataFiles(Client& c, std::uint64_t staticsSize = kStatics, std::uint64_t multiSize = kMulti)
{
    // Writing the name and then resizing gives each file known leading bytes and a sparse tail.
    for (const auto& [name, size] : {std::pair<std::string, std::uint64_t>{"statics0.mul", staticsSize},
                                     {"staidx0.mul", 120}, {"map0.mul", 196}, {"multi.mul", multiSize},
                                     {"multi.idx", 24}, {"verdata.mul", 4}}) {
        c.dir.Write(name, name);
        std::filesystem::resize_file(c.dir.Path(name), size);
    }
    // The phase copies only into an existing Patches/Backup, so the directory is made here.
    std::filesystem::create_directories(c.dir.Path("Patches/Backup"));
}

TEST(BackupPhase, FirstLaunchSavesEveryFileInOrderAndASecondSavesNothing)
{
    Client c;
    WriteDataFiles(c);
    PatchRun run = c.Run("SET");
    // Within the multi group, multi.mul (Message005) is saved before multi.idx (Message004).
    RunBackupPhase(run, {true, true, true, true});
    EXPECT_EQ(c.Lines(), (Lines{"Backup_Message001", "Backup_Message002", "Backup_Message003", "Backup_Message005",
                                "Backup_Message004", "Backup_Message006"}));
    EXPECT_FALSE(run.errorFlag);
    for (const char* f : {"statics0.mul", "staidx0.mul", "map0.mul", "multi.mul", "multi.idx", "verdata.mul"})
        EXPECT_TRUE(c.Big(std::string("Patches/Backup/") + f) == c.Big(f)) << f;

    // map0.mul changes after its backup exists, to show the second run neither reports it nor
    // overwrites the copy.
    c.dir.Write("map0.mul", "patched since");
    c.box.Clear();
    PatchRun second = c.Run("SET");
    RunBackupPhase(second, {true, true, true, true});
    EXPECT_TRUE(c.Lines().empty());
    EXPECT_NE(c.Big("Patches/Backup/map0.mul"), "patched since") << "a backup copy is never replaced";
}

TEST(BackupPhase, OnlyTheGroupsThePatchSetPatches)
{
    Client c;
    WriteDataFiles(c);
    PatchRun run = c.Run("SET");
    // Only the map and verdata groups are flagged.
    RunBackupPhase(run, {false, true, false, true});
    EXPECT_EQ(c.Lines(), (Lines{"Backup_Message003", "Backup_Message006"}));
    EXPECT_FALSE(c.dir.Exists("Patches/Backup/statics0.mul"));
    EXPECT_FALSE(c.dir.Exists("Patches/Backup/multi.idx"));
}

TEST(BackupPhase, SizesAndFailures)
{
    struct Case {
        const char* what;
        std::uint64_t staticsSize, multiSize;
        PatchFlags flags;
        bool removeMap;
        Lines expected;
        bool flag;
    };
    // A statics or multi file of the wrong size is not copied and raises the error flag, while the
    // rest of its group is still saved. A missing source fails its copy with Error001.
    const Case cases[] = {
        {"other accepted statics size", 19171873, kMulti, {true, false, false, false}, false,
         {"Backup_Message001", "Backup_Message002"}, false},
        {"statics one byte short: no copy, the index is still saved", kStatics - 1, kMulti,
         {true, false, false, false}, false, {"Backup_Message001_Error002", "Backup_Message002"}, true},
        {"multi of the wrong size", kStatics, kMulti + 1, {false, false, true, false}, false,
         {"Backup_Message005_Error002", "Backup_Message004"}, true},
        {"missing map: the copy fails", kStatics, kMulti, {false, true, false, true}, true,
         {"Backup_Message003", "Backup_Message003_Error001", "Backup_Message006"}, true},
    };
    for (const Case& k : cases) {
        Client c;
        WriteDataFiles(c, k.staticsSize, k.multiSize);
        if (k.removeMap)
            std::filesystem::remove(c.dir.Path("map0.mul"));
        PatchRun run = c.Run("SET");
        RunBackupPhase(run, k.flags);
        EXPECT_EQ(c.Lines(), k.expected) << k.what;
        EXPECT_EQ(run.errorFlag, k.flag) << k.what;
        // Only the short statics case must leave no copy; the other cases copy statics normally.
        if (k.staticsSize == kStatics - 1) {
            EXPECT_FALSE(c.dir.Exists("Patches/Backup/statics0.mul"));
        }
        if (k.multiSize != kMulti) {
            EXPECT_FALSE(c.dir.Exists("Patches/Backup/multi.mul"));
        }
    }
}

TEST(BackupPhase, MissingBackupDirectoryFailsEveryCopy)
{
    Client c;
    WriteDataFiles(c);
    std::filesystem::remove_all(c.dir.Path("Patches/Backup"));
    PatchRun run = c.Run("SET");
    RunBackupPhase(run, {false, true, false, false});
    EXPECT_EQ(c.Lines(), (Lines{"Backup_Message003", "Backup_Message003_Error001"}));
    EXPECT_TRUE(run.errorFlag);
    EXPECT_FALSE(c.dir.Exists("Patches/Backup")) << "the phase does not create the directory";
}

TEST(BackupPhase, NamesAreFoundWithoutRegardToCase)
{
    Client c;
    c.dir.Write("STAIDX0.MUL", "index");
    // A lowercase backup directory holds an uppercase copy of the map, and the phase must match
    // both names without regard to case.
    c.dir.Write("Patches/backup/placeholder", "");
    c.dir.Write("Patches/backup/MAP0.MUL", "saved map");
    c.dir.Write("map0.mul", "current map");
    PatchRun run = c.Run("SET");
    RunBackupPhase(run, {false, true, false, false});
    EXPECT_TRUE(c.Lines().empty()) << "Patches\\backup\\MAP0.MUL is the map's backup copy";

    // The same run is reused: the uppercase STATICS0.MUL at the accepted size is copied, and the
    // index copy goes into the existing lowercase directory under a lowercase name.
    c.dir.Write("STATICS0.MUL", "");
    std::filesystem::resize_file(c.dir.Path("STATICS0.MUL"), kStatics);
    RunBackupPhase(run, {true, false, false, false});
    EXPECT_EQ(c.Lines(), (Lines{"Backup_Message001", "Backup_Message002"}));
    EXPECT_EQ(c.dir.Read("Patches/backup/staidx0.mul"), "index");
    EXPECT_FALSE(run.errorFlag);
}

TEST(PatchHeading, PatchSetAndOsi)
{
    Client c;
    // A named set prints the shard and the version between the title parts and then an empty line;
    // <OSI> prints the plain title and ignores the version.
    PatchRun set = c.Run("SET", "", "My Shard");
    ReportPatchHeading(set, "v2");
    PatchRun osi = c.Run("<OSI>", "", "Osi Shard");
    ReportPatchHeading(osi, "ignored");
    EXPECT_EQ(c.Lines(), (Lines{"Title_PatchPart1My ShardTitle_PatchPart2v2Title_PatchPart3", "", "Title_Patch", ""}));
}

}  // namespace
}  // namespace ostv
