/*
 * Checks ExtractZip, which unpacks an archive into one flat Patches directory, along with
 * RecoverInterruptedUnpacking and FlatEntryName. The fixture keeps one request and one result per
 * test: a test may set reserved names, a pump or a stop on `request`, and then Extract fills in
 * the archive, the base directory and the size limit, runs the extraction and stores the result.
 * Tree lists every entry under the application directory, including hidden staging folders and
 * journals, so any leftover of a failed or stopped unpacking shows up.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "Archives.h"
#include "TestServers.h"
#include "TestSupport.h"
#include "platform/Error.h"
#include "update/ZipExtractor.h"

namespace fs = std::filesystem;
using namespace ostv;
using namespace ostv::test;

namespace {

class ZipExtractorTest : public ::testing::Test {
protected:
    // Patches must exist before extraction, so every Tree contains "Patches".
    ZipExtractorTest() { fs::create_directories(dir.Path("app/Patches")); }

    std::string Archive() const { return dir.Path("archive.zip").string(); }
    // Ends with a slash, the form of base directory the request is given.
    std::string Patches() const { return dir.Root() + "app/Patches/"; }

    std::vector<std::string> SkippedNames() const
    {
        std::vector<std::string> out;
        for (const auto& s : result.skipped)
            out.push_back(s.name);
        return out;
    }

    ExtractStatus Extract(std::uint64_t limit = ExtractRequest::kDefaultSizeLimit)
    {
        // Only these three fields are set here, so whatever else the test set on `request` is
        // kept.
        request.archive = Archive();
        request.baseDirectory = Patches();
        request.sizeLimit = limit;
        result = ExtractZip(request);
        return result.status;
    }

    // Every entry under the application directory, hidden temporaries included.
    std::set<std::string> Tree() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path("app")))
            out.insert(fs::relative(e.path(), dir.Path("app")).generic_string());
        return out;
    }

    TempDir dir;
    ExtractRequest request;
    ExtractResult result;
};

TEST_F(ZipExtractorTest, FilesOfSubDirectoriesLandFlatInPatchesReplacingOldOnes)
{
    dir.Write("app/Patches/b.ini", "old");
    ZipWithTool(dir.Root() + "scratch", Archive(),
                {{"sub/dir/a.pch", "A"}, {"b.ini", "B"}, {"sub/c.org", "C"}});
    EXPECT_EQ(Extract(), ExtractStatus::Ok);
    // Only the last path component is kept, and the new b.ini replaces the old one.
    EXPECT_EQ(Tree(), (std::set<std::string>{"Patches", "Patches/a.pch", "Patches/b.ini", "Patches/c.org"}));
    EXPECT_EQ(dir.Read("app/Patches/a.pch"), "A");
    EXPECT_EQ(dir.Read("app/Patches/b.ini"), "B");
    EXPECT_TRUE(result.skipped.empty());
}

TEST_F(ZipExtractorTest, NothingIsWrittenOutsidePatches)
{
    fs::create_directories(dir.Path("app/Patches/Backup"));
    // Reserved names match regardless of case and directory, so sets/OSTVUPDT.ZIP is skipped.
    request.reservedNames = {"ostvupdt.zip", "ostvupdt.inf"};
    ZipWithPython(Archive(), {
                                 {"../evil1.txt", "1"},
                                 {"/abs/evil2.txt", "2"},
                                 {"a/../../evil3.txt", "3"},
                                 {"C:\\dir\\..\\..\\evil4.txt", "4"},
                                 {"..", "x"},
                                 {".", "x"},
                                 {"x/..", "x"},
                                 {"x\\.", "x"},
                                 {"link", "/etc/passwd", 1, 0120777},
                                 {"sub/", ""},
                                 {"NUL.txt", "x"},
                                 {"a/con", "x"},
                                 {"Com1 .pch", "x"},
                                 {"bell\x07.pch", "x"},
                                 {"new\nline.pch", "x"},
                                 {"sets/OSTVUPDT.ZIP", "x"},
                                 {"ostvupdt.inf", "x"},
                                 {"backup", "would replace the folder"},
                                 {".ostv-moves.journal", "a journal of its own"},
                                 {"x/.ostv-unpack-0123456789ab", "a staging folder's name"},
                                 {"good.pch", "G"},
                             });
    // Skipped entries do not fail the extraction.
    EXPECT_EQ(Extract(), ExtractStatus::Ok);
    // Stripped of their directories, the first four are plain names inside Patches.
    EXPECT_EQ(Tree(), (std::set<std::string>{"Patches", "Patches/Backup", "Patches/evil1.txt", "Patches/evil2.txt",
                                             "Patches/evil3.txt", "Patches/evil4.txt", "Patches/good.pch"}));
    // Skips are reported in archive order: dot names, a symlink entry (mode 0120777), device names
    // (also "Com1 " with a trailing space, and in a directory), control characters, reserved
    // names, a name equal to the Backup folder in another case, and the journal and staging names.
    EXPECT_EQ(SkippedNames(), (std::vector<std::string>{"..", ".", "x/..", "x\\.", "link", "NUL.txt", "a/con",
                                                        "Com1 .pch", "bell\x07.pch", "new\nline.pch",
                                                        "sets/OSTVUPDT.ZIP", "ostvupdt.inf", "backup",
                                                        ".ostv-moves.journal", "x/.ostv-unpack-0123456789ab"}));
    for (const auto& s : result.skipped)
        EXPECT_FALSE(s.reason.empty()) << s.name;
    // The stripped names land only inside Patches.
    EXPECT_FALSE(fs::exists(dir.Path("evil1.txt")));
    EXPECT_FALSE(fs::exists(dir.Path("evil3.txt")));
}

TEST_F(ZipExtractorTest, SameNameTwiceTheLastWinsAndCaseIsIgnored)
{
    dir.Write("app/Patches/SHARD.ini", "old");
    // Both entries flatten to the same name regardless of case. The existing SHARD.ini keeps its
    // spelling but takes the new content.
    ZipWithPython(Archive(), {{"a/x.pch", "first"}, {"b/X.PCH", "second"}, {"shard.INI", "new"}});
    EXPECT_EQ(Extract(), ExtractStatus::Ok);
    EXPECT_EQ(Tree(), (std::set<std::string>{"Patches", "Patches/x.pch", "Patches/SHARD.ini"}));
    EXPECT_EQ(dir.Read("app/Patches/x.pch"), "second");
    EXPECT_EQ(dir.Read("app/Patches/SHARD.ini"), "new");
}

TEST_F(ZipExtractorTest, BrokenArchivesFailAndLeaveNoHalfWrittenFile)
{
    enum Damage { Missing, NotZip, CutShort, BadChecksum };
    struct Case {
        const char* name;
        Damage damage;
        ExtractStatus code;
    } cases[] = {
        {"missing", Missing, ExtractStatus::CannotOpen},
        {"not a zip", NotZip, ExtractStatus::NotZip},
        {"cut short", CutShort, ExtractStatus::NotZip},
        {"checksum", BadChecksum, ExtractStatus::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Archive());
        dir.Write("app/Patches/a.pch", "old");
        dir.Write("app/Patches/B.pch", "old b");
        // The first entry is good and would replace B.pch: a failure later must undo nothing.
        ZipWithPython(Archive(), {{"b.pch", "new b"}, {"a.pch", "new content of a", 1000, 0, true}});
        std::string bytes = dir.Read("archive.zip");
        switch (c.damage) {
        case Missing: fs::remove(Archive()); break;
        case NotZip: dir.Write("archive.zip", "<html>404 Not Found</html>"); break;
        // Half the bytes drop the central directory at the end of the file, so the archive is not
        // recognized as a zip.
        case CutShort: dir.Write("archive.zip", bytes.substr(0, bytes.size() / 2)); break;
        case BadChecksum:
            // Flips one bit 5000 bytes past the entry's text, so the archive still parses and only
            // the entry's checksum fails.
            bytes[bytes.find("new content") + 5000] ^= 1;
            dir.Write("archive.zip", bytes);
            break;
        }
        EXPECT_EQ(Extract(), c.code);
        EXPECT_EQ(result.status, c.code);
        EXPECT_FALSE(result.reason.empty());
        EXPECT_EQ(dir.Read("app/Patches/a.pch"), "old");
        EXPECT_EQ(dir.Read("app/Patches/B.pch"), "old b");
        // No staging folder or journal is left behind.
        EXPECT_EQ(Tree(), (std::set<std::string>{"Patches", "Patches/a.pch", "Patches/B.pch"}));
    }
}

TEST_F(ZipExtractorTest, UnpackedSizeIsBounded)
{
    // 600 KB of zeros packs into a few hundred bytes each.
    ZipWithPython(Archive(), {{"one.pch", std::string(1, '\0'), 600000}, {"two.pch", std::string(1, '\0'), 600000}});
    // The two files total 1200000 bytes: 1000000 is exceeded, while 1200000 fits exactly, so the
    // bound is inclusive.
    EXPECT_EQ(Extract(1000000), ExtractStatus::TooLarge);
    // The first fitted, but a failed unpacking leaves Patches as it was.
    EXPECT_EQ(Tree(), (std::set<std::string>{"Patches"}));
    EXPECT_EQ(Extract(1200000), ExtractStatus::Ok);

    // An entry whose headers claim 100 bytes must not get 600 KB past the bound.
    fs::remove_all(Patches());
    ZipWithPython(Archive(), {{"liar.pch", std::string(1, '\0'), 600000}});
    std::string bytes = dir.Read("archive.zip");
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    // Writes the little-endian uncompressed size at offset 22 of the local header and 24 of the
    // central directory entry, so both claim 100 bytes.
    put32(bytes.find("PK\x03\x04") + 22, 100);
    put32(bytes.find("PK\x01\x02") + 24, 100);
    dir.Write("archive.zip", bytes);
    // The real 600000 bytes must still be stopped by the 1000-byte limit, so the count comes from
    // the data and not the headers.
    EXPECT_EQ(Extract(1000), ExtractStatus::TooLarge) << result.reason;
    EXPECT_EQ(Tree(), (std::set<std::string>{"Patches"}));
}

TEST_F(ZipExtractorTest, SixtyFiveThousandFiveHundredThirtySixEntriesUnpackOneMoreIsRefused)
{
    // Written by Python in one loop: the helper's one call per entry would be far too slow.
    const std::string script = dir.Root() + "many.py";
    std::ofstream(script) << "import sys, zipfile\n"
                             "first, count = int(sys.argv[2]), int(sys.argv[3])\n"
                             "with zipfile.ZipFile(sys.argv[1], 'a' if first else 'w') as z:\n"
                             "    for i in range(first, first + count):\n"
                             "        z.writestr('d/f%05d.pch' % i, b'%d' % i)\n";
    // An upper-case name on disk must be replaced by d/f00007.pch, not duplicated next to it.
    dir.Write("app/Patches/F00007.PCH", "old");
    RunIn(dir.Root(), Python() + " many.py archive.zip 0 65536");
    EXPECT_EQ(Extract(), ExtractStatus::Ok) << result.reason;
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(Patches()))
        files += e.is_regular_file() ? 1 : 0;
    // Exactly 65536 regular files, so the old F00007.PCH was replaced rather than kept alongside.
    EXPECT_EQ(files, 65536u);
    EXPECT_EQ(dir.Read("app/Patches/F00007.PCH"), "7");  // found in the one listing, replaced
    EXPECT_EQ(dir.Read("app/Patches/f65535.pch"), "65535");

    fs::remove_all(Patches());
    fs::create_directories(Patches());
    RunIn(dir.Root(), Python() + " many.py archive.zip 65536 1");
    // The archive now holds 65537 entries, one past the limit, and nothing is written.
    EXPECT_EQ(Extract(), ExtractStatus::TooManyEntries);
    EXPECT_NE(result.reason.find("65537"), std::string::npos) << result.reason;
    EXPECT_EQ(Tree(), (std::set<std::string>{"Patches"}));
}

TEST_F(ZipExtractorTest, AStopEndsTheUnpackingAndLeavesPatchesAsItWas)
{
    dir.Write("app/Patches/a.pch", "old");
    ZipWithPython(Archive(), {{"a.pch", "new"}, {"b.pch", "b"}});
    int pumps = 0;
    request.pump = [&] { ++pumps; };
    // The stop always answers true, yet the pump must have run before the unpacking ends.
    request.stop = [] { return true; };
    try {
        Extract();
        ADD_FAILURE() << "not stopped";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("stopped"), std::string::npos) << e.what();
    }
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(Tree(), (std::set<std::string>{"Patches", "Patches/a.pch"}));
    EXPECT_EQ(dir.Read("app/Patches/a.pch"), "old");
}

// A journal is only ever followed inside the directory, whoever wrote it.
TEST_F(ZipExtractorTest, AJournalNamingPathsOutsideTheDirectoryIsDroppedUnfollowedAndStagingLeftOverGoes)
{
    dir.Write("app/victim.txt", "keep");
    dir.Write("app/Patches/.ostv-unpack-000000000000/x", "staged");
    // Each journal names two staging folders and then one tab-separated move whose source or
    // target climbs out of the directory.
    for (const std::string moves : {"x\t../victim.txt\t\n", "x\tvictim.txt\t../../victim.txt\n"}) {
        SCOPED_TRACE(moves);
        dir.Write("app/Patches/.ostv-moves.journal",
                  "ostv-moves 1\n.ostv-unpack-000000000000\n.ostv-unpack-111111111111\n" + moves);
        // True means a journal was found and dropped. victim.txt outside Patches stays untouched.
        EXPECT_TRUE(RecoverInterruptedUnpacking(Patches()));
        EXPECT_EQ(dir.Read("app/victim.txt"), "keep");
        EXPECT_FALSE(dir.Exists("app/Patches/.ostv-moves.journal"));
    }
    // Without a journal, what a killed run left in staging is only in the way.
    dir.Write("app/Patches/.ostv-unpack-222222222222/y", "staged");
    // False without a journal, yet the leftover staging folder is still removed.
    EXPECT_FALSE(RecoverInterruptedUnpacking(Patches()));
    // Both staging folders are gone, and so is every journal.
    EXPECT_EQ(Tree(), (std::set<std::string>{"Patches", "victim.txt"}));
}

TEST(FlatEntryName, StripsDirectoriesAndRefusesWhatCannotBeAFileName)
{
    // Only the last component after '/' or '\\' is kept.
    EXPECT_EQ(FlatEntryName("a/b\\c.pch"), "c.pch");
    EXPECT_EQ(FlatEntryName("/etc/passwd"), "passwd");
    // A NUL before a separator is cut away with its directory, but a NUL within the final name
    // refuses it.
    EXPECT_EQ(FlatEntryName(std::string("a\0/b", 4)), "b");
    EXPECT_EQ(FlatEntryName(std::string("x\0y", 3)), "");
    // Empty names, directory entries, dot names, device names (with any extension or case) and
    // control characters all give "".
    for (const char* bad : {"", "dir/", "..", "a/..", "a\\.", ".", "nul", "x/AUX.ini", "lpt9.a.b", "tab\there"})
        EXPECT_EQ(FlatEntryName(bad), "") << bad;
}

}  // namespace
