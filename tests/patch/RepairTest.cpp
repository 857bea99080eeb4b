/*
 * Checks RepairBackups, which copies the client files from a CD directory's CLIENT folder into
 * Patches/Backup. Each file gets a line with "OK" on success, or the line followed by an error
 * line on failure. Afterwards each of the four PS tags is "-1", marking the groups for rebuilding.
 * The table covers a complete CD, a CD missing one file and a CD with the UOP containers. The
 * second test covers a read-only source and a missing Patches/Backup.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PatchFixture.h"
#include "patch/Repair.h"

namespace ostv {
namespace {

using test::Client;
namespace fs = std::filesystem;

const char* const kCdFiles[] = {"staidx0.mul", "statics0.mul", "map0.mul", "multi.idx", "multi.mul", "verdata.mul"};

struct RepairCase {
    const char* what;
    // nullptr means every file in kCdFiles is on the CD.
    const char* missing;  // a file the CD lacks, or none
    std::vector<std::string> lines;
    bool containers = false;  // the CD of a current client: with the UOP containers
};

TEST(Repair, RenewsEachFileAndMarksEveryGroupForRebuilding)
{
    const RepairCase cases[] = {
        {"complete CD", nullptr,
         {"Repair_Message001 OK", "Repair_Message002 OK", "Repair_Message003 OK", "Repair_Message004 OK",
          "Repair_Message005 OK", "Repair_Message006 OK"}},
        {"no multi.idx", "multi.idx",
         {"Repair_Message001 OK", "Repair_Message002 OK", "Repair_Message003 OK", "Repair_Message004",
          "Repair_Message004_Error003", "Repair_Message005 OK", "Repair_Message006 OK"}},
        {"no staidx0.mul: the first file's only other error line", "staidx0.mul",
         {"Repair_Message001", "Repair_Message001_Error002", "Repair_Message002 OK", "Repair_Message003 OK",
          "Repair_Message004 OK", "Repair_Message005 OK", "Repair_Message006 OK"}},
        {"a current client's CD: its containers too", nullptr,
         {"Repair_Message001 OK", "Repair_Message002 OK", "Repair_Message003 OK", "Repair_Message004 OK",
          "Repair_Message005 OK", "Repair_Message006 OK", "Copying map0LegacyMUL.uop OK",
          "Copying MultiCollection.uop OK"},
         true},
    };
    for (const RepairCase& c : cases) {
        // The CD path is passed both with and without a trailing "/", and both must give the same
        // lines.
        for (const char* cd : {"CD", "CD/"}) {  // with and without a trailing separator
            Client client;
            fs::create_directories(client.dir.Path("Patches/Backup"));
            // An old backup must be overwritten by the CD's copy.
            client.dir.Write("Patches/Backup/map0.mul", "old");
            for (const char* name : kCdFiles)
                if (!c.missing || std::string(name) != c.missing)
                    client.dir.Write(std::string("CD/CLIENT/") + name, std::string("cd ") + name);
            if (c.containers)
                for (const char* name : {"map0LegacyMUL.uop", "MultiCollection.uop"})
                    client.dir.Write(std::string("CD/CLIENT/") + name, std::string("cd ") + name);
            RepairBackups(GameDirectory(client.dir.Root()), client.settings, client.dir.Root() + cd, client.progress);
            EXPECT_EQ(client.Lines(), c.lines) << c.what << " " << cd;
            EXPECT_EQ(client.dir.Read("Patches/Backup/map0.mul"), "cd map0.mul") << c.what;
            if (c.containers)
                EXPECT_EQ(client.dir.Read("Patches/Backup/MultiCollection.uop"), "cd MultiCollection.uop");
            // All four tags are "-1" in every case, a missing file included.
            for (const char* key : {"PSStatic", "PSMap", "PSMulti", "PSVerdata"})
                EXPECT_EQ(client.Tag(key), "-1") << c.what << " " << key;
        }
    }
}

TEST(Repair, AReadOnlyCdFileBecomesAWritableCopyAndFailuresStillMarkTheTags)
{
    Client client;
    fs::create_directories(client.dir.Path("Patches/Backup"));
    client.dir.Write("cd/client/verdata.mul", "v");
    // The source keeps owner read only, so a copy that also kept its permissions would be
    // read-only.
    fs::permissions(client.dir.Path("cd/client/verdata.mul"), fs::perms::owner_read, fs::perm_options::replace);
    RepairBackups(GameDirectory(client.dir.Root()), client.settings, client.dir.Root() + "cd", client.progress);
    // verdata.mul is the sixth file, so its line comes last. The other five fail, since the CD
    // lacks them.
    EXPECT_EQ(client.Lines().back(), "Repair_Message006 OK");
    // The copy must have owner write whatever the source's permissions.
    EXPECT_NE(fs::status(client.dir.Path("Patches/Backup/verdata.mul")).permissions() & fs::perms::owner_write,
              fs::perms::none);

    // No Patches\Backup: every copy fails, the tags are marked all the same.
    Client bare;
    bare.dir.Write("cd/client/map0.mul", "m");
    RepairBackups(GameDirectory(bare.dir.Root()), bare.settings, bare.dir.Root() + "cd", bare.progress);
    EXPECT_EQ(bare.Lines()[5], "Repair_Message003_Error001");
    EXPECT_EQ(bare.Tag("PSMap"), "-1");
}

}  // namespace
}  // namespace ostv
