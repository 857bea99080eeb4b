/*
 * Runs each group's patch phase (RunStaticsPhase, RunMapPhase, RunMultiPhase, RunVerdataPhase)
 * against a temporary client built by test::Client. Each test writes game files, backup copies
 * under Patches/Backup and set files named Patches/SET_*, and may seed the group's PS tag in the
 * settings. It then builds a PatchRun with Client::Run and calls one phase with a patch flag.
 * Results are read back from four places: the message lines, the file contents, the stored tag and
 * run.errorFlag. Groups() holds one row per group, so a single test body covers all four.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "PatchFixture.h"
#include "platform/Error.h"
#include "platform/Paths.h"

namespace ostv {
namespace {

using test::Bytes;
using test::Client;
using test::U32;
using Lines = std::vector<std::string>;

// Gives one [Custom] line for the set's ini, or an empty string when value is null, so that the
// set then has no key at all. For example, ("PSVerdata", "A") gives "PSVerdata=A\r\n".
std::string TagLine(const char* key, const char* value)
{
    return value ? std::string(key) + "=" + value + "\r\n" : std::string();
}

TEST(PatchState, DecisionTable)
{
    // The enumerators index expected[] and content[] below, so their order must stay Already,
    // Restore, Install.
    enum Outcome { Already, Restore, Install };
    struct Case {
        const char* name;    // patch set
        const char* current;  // nullptr: no key
        // The set's PSVerdata value; nullptr leaves the line out of the set's ini.
        const char* wanted;
        // Passed as the phase's second argument; false asks for the original files back.
        bool patchFlag;
        // Preset on the run before the phase and expected unchanged after it; no row lets the
        // phase change it.
        bool errorFlag;
        Outcome outcome;
        const char* tagAfter;  // "<none>": still no key
    };
    // The rows expect tags to compare with case: current "A" and wanted "a" still installs. A
    // patch flag of false, or "<OSI>" with a non-zero tag, restores and records "0". A wanted "0"
    // installs the base file and records "0".
    const Case cases[] = {
        {"<OSI>", nullptr, nullptr, true, false, Already, "<none>"},
        {"<OSI>", "0", nullptr, true, false, Already, "0"},
        {"<OSI>", "A", nullptr, true, false, Restore, "0"},
        {"<OSI>", "-1", nullptr, true, false, Restore, "0"},
        {"SET", nullptr, nullptr, true, false, Already, "<none>"},
        {"SET", "0", nullptr, true, false, Already, "0"},
        {"SET", nullptr, "A", true, false, Install, "A"},
        {"SET", "A", "A", true, true, Already, "A"},
        {"SET", "A", "a", true, false, Install, "a"},
        {"SET", "-1", "A", true, false, Install, "A"},
        {"SET", "A", "B", false, false, Restore, "0"},
        {"SET", "A", "B", true, true, Restore, "0"},
        {"SET", "A", "0", true, false, Install, "0"},
    };
    for (const Case& k : cases) {
        // Labels every failed expectation with the row, for example "SET A -> a".
        const std::string what = std::string(k.name) + " " + (k.current ? k.current : "-") + " -> " +
                                 (k.wanted ? k.wanted : "-");
        // A fresh client per row, so files and tags cannot carry over from one row to the next.
        Client c;
        c.dir.Write("verdata.mul", "current");
        c.dir.Write("Patches/Backup/verdata.mul", "backup");
        // The base file is found under the set's name, so "SET" here must match the name passed to
        // Run.
        c.dir.Write("Patches/SET_Verdata.org", "base");
        if (k.current)
            c.settings.WriteString("Custom", "PSVerdata", k.current);
        // The shard name is the prefix of the Already message, which yields
        // "ShardVerdata_Alreadyinstalled".
        PatchRun run = c.Run(k.name, TagLine("PSVerdata", k.wanted), "Shard");
        run.errorFlag = k.errorFlag;
        RunVerdataPhase(run, k.patchFlag);

        const Lines expected[] = {{"Verdata_Checking", "ShardVerdata_Alreadyinstalled"},
                                  {"Verdata_Checking", "Verdata_CopyFile"},
                                  {"Verdata_Checking", "Verdata_CopyBaseFile"}};
        // Already leaves the current file, Restore copies Patches/Backup, and Install copies the
        // set's .org file.
        const char* content[] = {"current", "backup", "base"};
        EXPECT_EQ(c.Lines(), expected[k.outcome]) << what;
        EXPECT_EQ(c.dir.Read("verdata.mul"), content[k.outcome]) << what;
        EXPECT_EQ(c.Tag("PSVerdata"), k.tagAfter) << what;
        EXPECT_EQ(run.errorFlag, k.errorFlag) << what;
    }
}

using Phase = std::function<void(PatchRun&, bool)>;

// Describes, for one group, the message lines and error flag expected when the restore fails and
// when the first base-file copy fails.
struct GroupCase {
    const char* name;
    Phase phase;
    const char* key;
    // Expected after the group's checking line when no backup copy exists.
    Lines restoreLines;     // after the checking line, every copy failing
    bool restoreSetsFlag;   // for a patch set
    // Written as "Patches/SET" + suffix, each with the content "base" + suffix.
    std::vector<std::string> baseFiles;  // suffixes, in the order copied
    // Game files the base files go to; baseTargets[i] is filled from baseFiles[i].
    std::vector<std::string> baseTargets;
    Lines baseLines;        // the first base copy failing
    bool baseSetsFlag;
};

// Four rows. Note that statics and multi report their second file first on restore, and multi also
// does so on the base copy.
std::vector<GroupCase> Groups()
{
    return {
        {"statics", RunStaticsPhase, "PSStatic",
         {"Statics_CopyFile2", "Statics_CopyFile2Error", "Statics_CopyFile1", "Statics_CopyFile1Error"}, true,
         {"_staidx0.org", "_statics0.org"}, {"staidx0.mul", "statics0.mul"},
         {"Statics_CopyBaseFile1", "Statics_CopyBaseFile1Error", "Statics_CopyBaseFile2"}, false},
        {"map", RunMapPhase, "PSMap", {"Map_CopyFile", "Map_CopyFileError"}, false, {"_map0.org"}, {"map0.mul"},
         {"Map_CopyBaseFile", "Map_CopyBaseFileError"}, false},
        {"multi", RunMultiPhase, "PSMulti",
         {"Multi_CopyFile2", "Multi_CopyFile2Error", "Multi_CopyFile1", "Multi_CopyFile1Error"}, true,
         {"_Multi.org", "_Multiidx.org"}, {"multi.mul", "multi.idx"},
         {"Multi_CopyBaseFile2", "Multi_CopyBaseFile2Error", "Multi_CopyBaseFile1"}, true},
        {"verdata", RunVerdataPhase, "PSVerdata", {"Verdata_CopyFile", "Verdata_CopyFileError"}, true,
         {"_Verdata.org"}, {"verdata.mul"}, {"Verdata_CopyBaseFile", "Verdata_CopyBaseFileError"}, true},
    };
}

// Returns rest with first placed at its front, e.g. ("Map_Checking", {"A"}) gives {"Map_Checking",
// "A"}.
Lines With(const std::string& first, Lines rest)
{
    rest.insert(rest.begin(), first);
    return rest;
}

// Upper-cases the first letter by ASCII arithmetic, so "statics" gives "Statics_Checking". This
// holds only for names starting with a lowercase letter.
std::string CheckingLine(const GroupCase& g)
{
    std::string s = g.name;
    s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s + "_Checking";
}

TEST(PatchState, FailedRestoreSetsTheFlagOnlyWhereTheGroupSaysAndStillRecordsZero)
{
    // For each group, the stored tag is "A". The set asks for "B" while the patch flag is false,
    // so the phase restores, and its copies fail because nothing is in Patches/Backup.
    for (const GroupCase& g : Groups()) {
        for (const bool osi : {false, true}) {
            Client c;  // no backup copies: every restore copy fails
            c.settings.WriteString("Custom", g.key, "A");
            // "<OSI>" gets no set ini. The set gets only the group's key, with a value differing
            // from the stored one.
            PatchRun run = osi ? c.Run("<OSI>") : c.Run("SET", std::string(g.key) + "=B\r\n");
            g.phase(run, false);
            EXPECT_EQ(c.Lines(), With(CheckingLine(g), g.restoreLines)) << g.name;
            // Under "<OSI>" no group is expected to set the flag. A set flags only where
            // restoreSetsFlag is true.
            EXPECT_EQ(run.errorFlag, g.restoreSetsFlag && !osi) << g.name << (osi ? " <OSI>" : " set");
            // The tag is expected to become "0" even though every copy failed.
            EXPECT_EQ(c.Tag(g.key), "0") << g.name;
        }
    }
}

TEST(PatchState, BaseFilesAreCopiedInOrderAndAFailedCopySetsTheFlagForMultiAndVerdataOnly)
{
    // All base files exist, but the first target is a directory. The first copy must therefore
    // fail while any second copy still runs.
    for (const GroupCase& g : Groups()) {
        Client c;
        for (const std::string& suffix : g.baseFiles)
            c.dir.Write("Patches/SET" + suffix, "base" + suffix);
        // The first target is a directory, so that its copy fails.
        std::filesystem::create_directory(c.dir.Path(g.baseTargets[0]));
        // No tag is stored and the set wants "T", so the phase takes the base-copy path.
        PatchRun run = c.Run("SET", std::string(g.key) + "=T\r\n");
        g.phase(run, true);
        EXPECT_EQ(c.Lines(), With(CheckingLine(g), g.baseLines)) << g.name;
        EXPECT_EQ(run.errorFlag, g.baseSetsFlag) << g.name;
        // The tag is recorded despite the failed copy.
        EXPECT_EQ(c.Tag(g.key), "T") << g.name;
        // Only two-file groups have a second copy to check, which shows that a failed first copy
        // does not stop the second.
        if (g.baseFiles.size() == 2) {
            EXPECT_EQ(c.dir.Read(g.baseTargets[1]), "base" + g.baseFiles[1]) << g.name;
        }
    }
}

// Recording the tag without the files would take the group as installed for good.
TEST(PatchState, ASetLackingTheGroupsFilesFailsNamesThemAndInstallsOnceTheyArrive)
{
    // For each group, a set holding only part of the files it needs. Statics and multi each have
    // one .pch and one .org file, while map and verdata have none.
    const struct {
        Phase phase;
        const char* key;
        std::vector<std::string> present;  // of the set's files, after "Patches/SET"
        // Each name must appear in the phase's one error line.
        std::vector<std::string> missing;  // as the message names them
        // Index i of bases goes to index i of targets in the later run.
        std::vector<std::string> bases;    // base files written later, and their targets
        std::vector<std::string> targets;
    } cases[] = {
        {RunStaticsPhase, "PSStatic", {"_staidx0.pch", "_statics0.org"}, {"_statics0.pch", "_staidx0.org"},
         {"_statics0.org", "_staidx0.org"}, {"statics0.mul", "staidx0.mul"}},
        {RunMapPhase, "PSMap", {}, {"_map0.pch", "_map0.org"}, {"_map0.org"}, {"map0.mul"}},
        {RunMultiPhase, "PSMulti", {"_Multi.pch", "_Multiidx.org"}, {"_Multiidx.pch", "_Multi.org"},
         {"_Multi.org", "_Multiidx.org"}, {"multi.mul", "multi.idx"}},
        {RunVerdataPhase, "PSVerdata", {}, {"_Verdata.pch", "_Verdata.org"}, {"_Verdata.org"}, {"verdata.mul"}},
    };
    for (const auto& k : cases) {
        Client c;
        // The old targets let the test see that nothing was overwritten.
        for (const std::string& t : k.targets)
            c.dir.Write(t, "old");
        for (const std::string& f : k.present)
            c.dir.Write("Patches/SET" + f, "base");
        // Stored tag "P" against wanted "T", so an install is due.
        c.settings.WriteString("Custom", k.key, "P");
        PatchRun run = c.Run("SET", std::string(k.key) + "=T\r\n");
        // Missing files must be reported through the lines and the flag, not thrown.
        ASSERT_NO_THROW(k.phase(run, true)) << k.key;
        EXPECT_TRUE(run.errorFlag) << k.key;
        EXPECT_EQ(c.Tag(k.key), "P") << k.key;
        for (const std::string& t : k.targets)
            EXPECT_EQ(c.dir.Read(t), "old") << k.key;
        // Exactly the checking line and one line naming the files.
        ASSERT_EQ(c.Lines().size(), 2u) << k.key;
        for (const std::string& f : k.missing)
            EXPECT_NE(c.Lines()[1].find("SET" + f), std::string::npos) << c.Lines()[1];

        // Second launch: every base file arrives, and the .pch files present before are removed,
        // so the set consists of base files only.
        for (const std::string& f : k.bases)
            c.dir.Write("Patches/SET" + f, "base" + f);
        for (const std::string& f : k.present)
            if (f.find(".pch") != std::string::npos)
                std::filesystem::remove(c.dir.Path("Patches/SET" + f));
        PatchRun later = c.Run("SET", std::string(k.key) + "=T\r\n");
        k.phase(later, true);
        EXPECT_FALSE(later.errorFlag) << k.key;
        EXPECT_EQ(c.Tag(k.key), "T") << k.key;
        // Each target must hold its matching base file, e.g. staidx0.mul gets "base_staidx0.org".
        for (std::size_t i = 0; i < k.targets.size(); ++i)
            EXPECT_EQ(c.dir.Read(k.targets[i]), "base" + k.bases[i]) << k.key;
    }
}

// A statics index of the real size with entry 0 at (offset, length) and every other empty.
std::string StaticsIndex(std::uint32_t offset, std::uint32_t length)
{
    // 393216 entries of 12 bytes each, 4,718,592 bytes in all.
    std::string index(393216 * 12, '\0');
    // An empty entry: offset 0xFFFFFFFF, length 0 and a third field of 0.
    const std::string empty = U32(0xFFFFFFFF) + U32(0) + U32(0);
    // Entry 0 carries 7 in its third field, so a copied entry can be told from a rebuilt empty
    // one.
    index.replace(0, 12, U32(offset) + U32(length) + U32(7));
    for (std::size_t at = 12; at < index.size(); at += 12)
        index.replace(at, 12, empty);
    return index;
}

TEST(PatchState, EachDataFileTakesItsOwnSource)
{
    {
        // The base index's entry 0 at (4, 4) points into the backup data "bbbbBASE". The result
        // holds just "BASE", re-indexed at offset 0, length 4. Entry 0 of the backup index is also
        // (0, 4), so the index check holds whichever index is copied.
        Client c;  // index from the base file, data from the backup copy
        c.dir.Write("Patches/Backup/staidx0.mul", StaticsIndex(0, 4));
        c.dir.Write("Patches/Backup/statics0.mul", "bbbbBASE");
        c.dir.Write("Patches/SET_staidx0.org", StaticsIndex(4, 4));
        // Empty patch files: no records to apply, yet they are present.
        c.dir.Write("Patches/SET_staidx0.pch", "");
        c.dir.Write("Patches/SET_statics0.pch", "");
        PatchRun run = c.Run("SET", "PSStatic=T\r\n");
        RunStaticsPhase(run, true);
        EXPECT_EQ(c.dir.Read("statics0.mul"), "BASE");
        // Big reads the 4.7 MB index in large reads.
        EXPECT_TRUE(c.Big("staidx0.mul") == StaticsIndex(0, 4));
    }
    {
        Client c;  // data from the base file, index from the backup copy (spelled multi.idx on disk)
        // Entry 0 at offset 2, length 3, so in "--ORG--" it selects "ORG". 8181 empty entries
        // follow, 8182 in all.
        std::string index = U32(2) + U32(3) + U32(9);
        for (int i = 1; i < 8182; ++i)
            index += U32(0xFFFFFFFF) + U32(0) + U32(0);
        c.dir.Write("Patches/Backup/multi.idx", index);
        c.dir.Write("Patches/Backup/multi.mul", "backup");
        c.dir.Write("Patches/SET_Multi.org", "--ORG--");
        c.dir.Write("Patches/SET_Multiidx.pch", "");
        c.dir.Write("Patches/SET_Multi.pch", "");
        PatchRun run = c.Run("SET", "PSMulti=T\r\n");
        RunMultiPhase(run, true);
        // The data comes from the set's .org file, rewritten so that entry 0 now starts at offset
        // 0.
        EXPECT_EQ(c.dir.Read("multi.mul"), "ORG");
        EXPECT_EQ(test::At32(c.dir.Read("multi.idx"), 0), 0u);
        // No copy or error lines, only checking and start of patching.
        EXPECT_EQ(c.Lines(), (Lines{"Multi_Checking", "Multi_StartPatching"}));
    }
}

TEST(PatchState, NamesOnDiskInAnyCase)
{
    // Every file is written in a case other than the lowercase names the phases use; the phases
    // must find them and write to them.
    Client c;
    c.dir.Write("STAIDX0.MUL", "old index");
    c.dir.Write("Statics0.MUL", "old data");
    c.dir.Write("Patches/backup/STAIDX0.MUL", StaticsIndex(0, 3));
    c.dir.Write("Patches/backup/statics0.MUL", "abc");
    // One 16-byte patch record. The result's entry 0 is checked below as offset 0, length 2, third
    // field 5, over the patch data "xy".
    c.dir.Write("Patches/set_STAIDX0.PCH", U32(0) + U32(2) + U32(5) + U32(0));
    c.dir.Write("Patches/Set_Statics0.pch", "xy");
    c.dir.Write("MAP0.MUL", "old map");
    c.dir.Write("Patches/backup/Map0.Mul", "saved map");
    PatchRun run = c.Run("SET", "PSStatic=T\r\nPSMap=T\r\n");
    RunStaticsPhase(run, true);
    // Patch flag false with a stored tag absent and "T" wanted, expected to restore map0 from the
    // backup written as Map0.Mul.
    RunMapPhase(run, false);  // restored

    EXPECT_EQ(c.dir.Read("Statics0.MUL"), "xy");
    EXPECT_EQ(c.Big("STAIDX0.MUL").substr(0, 12), U32(0) + U32(2) + U32(5));
    EXPECT_EQ(c.dir.Read("MAP0.MUL"), "saved map");
    // Writing under the lowercase name would leave a second file beside the one already on disk.
    for (const char* f : {"staidx0.mul", "statics0.mul", "map0.mul"})
        EXPECT_FALSE(c.dir.ExistsAsSpelled(f)) << f << ": the file on disk is replaced, no second one made";
}

TEST(PatchState, AFailedMergeLeavesTheDataFilesAndTheTag)
{
    struct Case {
        const char* what;
        std::string patchIndex;
        std::string patchData;
        std::string sourceIndex;
        const char* namedFile;
    };
    // Each row must make RunStaticsPhase throw an Error whose text names the file at fault. In the
    // second row the patch index is 12 bytes, not a multiple of 16. The third row's entry (2, 2)
    // runs past the 3-byte "abc". The fourth row's index is 4,718,580 bytes, one entry short of
    // 4,718,592.
    const Case cases[] = {
        {"patch data cut short", U32(0) + U32(5) + U32(0) + U32(1), "abc", StaticsIndex(0, 3), "SET_statics0.pch"},
        {"patch index not in records of 16", U32(0) + U32(5) + U32(0), "", StaticsIndex(0, 3), "SET_staidx0.pch"},
        {"source entry outside its file", "", "", StaticsIndex(2, 2), "staidx0.mul"},
        {"source index too short", "", "", StaticsIndex(0, 3).substr(0, 4718580), "staidx0.mul"},
    };
    for (const Case& k : cases) {
        Client c;
        c.dir.Write("staidx0.mul", "old index");
        c.dir.Write("statics0.mul", "old data");
        c.settings.WriteString("Custom", "PSStatic", "OLD");
        c.dir.Write("Patches/Backup/staidx0.mul", k.sourceIndex);
        c.dir.Write("Patches/Backup/statics0.mul", "abc");
        c.dir.Write("Patches/SET_staidx0.pch", k.patchIndex);
        c.dir.Write("Patches/SET_statics0.pch", k.patchData);
        // The set wants "NEW" against the stored "OLD", so the merge runs.
        PatchRun run = c.Run("SET", "PSStatic=NEW\r\n");
        try {
            RunStaticsPhase(run, true);
            ADD_FAILURE() << k.what << ": no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(k.namedFile), std::string::npos) << k.what << ": " << e.what();
        }
        // After the throw, both data files, the tag and the directory must be as before, with no
        // dot-prefixed temporary left behind.
        EXPECT_EQ(c.dir.Read("staidx0.mul"), "old index") << k.what;
        EXPECT_EQ(c.dir.Read("statics0.mul"), "old data") << k.what;
        EXPECT_EQ(c.Tag("PSStatic"), "OLD") << k.what;
        EXPECT_TRUE(c.HiddenFiles().empty()) << k.what;
    }
}

TEST(PatchState, AMissingSourceIsCannotOpenAndKeepsTheTag)
{
    // Only the patch file exists: no Patches/Backup/map0.mul is there as a source and no tag is
    // stored.
    Client c;
    c.dir.Write("Patches/SET_map0.pch", "");
    c.dir.Write("map0.mul", "old map");
    PatchRun run = c.Run("SET", "PSMap=NEW\r\n");
    try {
        RunMapPhase(run, true);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        // The message joins the root with a backslash path, as JoinPath builds it.
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + JoinPath(c.dir.Root(), "Patches\\Backup\\map0.mul"));
    }
    // No tag is written when the phase throws.
    EXPECT_EQ(c.Tag("PSMap"), "<none>");
    EXPECT_EQ(c.dir.Read("map0.mul"), "old map");
}

}  // namespace
}  // namespace ostv
