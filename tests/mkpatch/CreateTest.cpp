/*
 * Tests the create command from end to end. Each round trip generates an original client and edits
 * a copy. It then runs CreatePatchSet through the Create helper, checks the counts it logs and
 * requires CheckPatchSet to find nothing in the written set. After that, Game::Launch installs the
 * set and every data file is compared byte for byte with the edited copy. The container tests do
 * the same with UOP files built from edited MUL data, while the input tests require a failing
 * create to throw an error naming the file and to leave its output directory empty.
 */
#include <functional>
// create: sets made from generated client files, installed through the real launch.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "MkpatchFixture.h"
#include "Synth.h"
#include "UopTestReader.h"
#include "mkpatch/Check.h"
#include "mkpatch/CommandLine.h"
#include "mkpatch/Create.h"
#include "settings/IniFile.h"

namespace fs = std::filesystem;

namespace ostv::mkpatch {
namespace {

using test::Game;
using test::ReadFile;
using test::WriteFile;

// These are the six files WriteSmallClient writes; CopyClient copies each one, the round trips
// compare each after a launch, and copy_file throws if a source is missing.
const char* const kDataFiles[] = {"statics0.mul", "staidx0.mul", "map0.mul", "multi.mul", "multi.idx", "verdata.mul"};

// Small files of every group; the map is too short for a patch (statics and multi keep the
// size a launch accepts only when they stay unchanged).
void WriteSmallClient(const std::string& dir, std::uint64_t seed)
{
    // The map here is 100 blocks of 196 bytes, 19600 bytes in all, far under the 77070336 bytes
    // (393216 blocks) that the base-files test's log names as the full size.
    fs::create_directories(dir);
    synth::WriteStatics(dir + "statics0.mul", dir + "staidx0.mul", seed, 7 * 5000);
    synth::WriteMap(dir + "map0.mul", seed, 196 * 100);
    synth::WriteMulti(dir + "multi.mul", dir + "multi.idx", seed, 12 * 100);
    synth::WriteVerdata(dir + "verdata.mul", seed, 50, 64);
}

void CopyClient(const std::string& from, const std::string& to)
{
    // create_directories does not fail when the target already exists, and overwrite_existing
    // replaces files already there, so copying over an existing tree works.
    fs::create_directories(to);
    for (const char* f : kDataFiles)
        fs::copy_file(from + f, to + f, fs::copy_options::overwrite_existing);
}

// Passes a fixed display name, address and version, which the tags test reads back from the ini.
// Exceptions from CreatePatchSet reach the caller, which the input tests rely on, and changed,
// when given, receives its return value.
std::string Create(const std::string& original, const std::string& modified, const std::string& out,
                   const std::string& name = "SHARD", bool* changed = nullptr)
{
    std::ostringstream log;
    const bool c = CreatePatchSet({original, modified, name, out, "Test Shard", "shard.example,2593", "v1"}, log);
    if (changed)
        *changed = c;
    return log.str();
}

std::string Custom(const std::string& iniPath, const char* key)
{
    // An absent key reads as <missing>, which differs from every value the tests expect, such as
    // 0, 1 or v1.
    return IniFile(iniPath).ReadString("Custom", key, "<missing>");
}

std::string Findings(const std::string& dir, const std::string& name)
{
    // Writes one formatted finding per line, so an empty string means the set has no findings at
    // all.
    std::string out;
    for (const Finding& f : CheckPatchSet(dir, name).findings)
        out += FormatFinding(f) + "\n";
    return out;
}

// Returns n copies of one letter picked by seed modulo 26, so Block(28, 3) is "ccc"; the map edits
// pass the block number as the seed.
std::string Block(unsigned seed, std::size_t n) { return std::string(n, static_cast<char>('a' + seed % 26)); }

// The first entry from `from` on that has data (or has none, with `empty`).
std::size_t Find(const std::vector<test::IndexedEntry>& v, bool empty, std::size_t from)
{
    // at() throws out_of_range when no matching entry exists from `from` on, instead of running
    // past the end; Find(v, true, 2000) returns the first empty entry at or after 2000.
    while (v.at(from).empty != empty)
        ++from;
    return from;
}

TEST(CreateRoundTrip, FullSizeFilesChangedInManyWaysInstallByteForByte)
{
    test::TempDir work;
    // The game's root is the original install, and WriteClient fills it with full-size files,
    // unlike WriteSmallClient.
    Game game("SHARD");
    const std::string original = game.Root();
    const std::string modified = work.Root() + "modified/";
    synth::WriteClient(original, 11);
    CopyClient(original, modified);

    auto statics = test::ReadIndexed(original + "staidx0.mul", original + "statics0.mul");
    // The statics edits below add up to the log's 11 changed entries.
    statics[0] = {false, 0, 1, Block(1, 21)};                              // block 0
    statics[Find(statics, false, 10)].data = Block(2, 28007);              // grown past 28000 bytes
    statics[Find(statics, false, 1000)] = {true, 0, 0, ""};                // emptied
    statics[Find(statics, true, 2000)] = {false, 0, 3, Block(3, 14)};      // filled
    auto& shrunk = statics[Find(statics, false, 3000)];
    shrunk.data.resize(shrunk.data.size() > 7 ? shrunk.data.size() - 7 : 0);  // shrunk
    statics[Find(statics, false, 4000)].extra ^= 0x55;                     // extra only
    statics[Find(statics, true, 5000)].extra = 9;                          // an empty entry's extra
    statics[393215] = {false, 0, 2, Block(4, 70)};                         // the last block
    // One byte of the data only: the last of one entry, the first of another and of the next
    // entry with data after it.
    const auto withData = [&](std::size_t e) {
        // Skips entries marked empty and entries with no data bytes, so back() and front() below
        // always have a byte to flip.
        while (statics.at(e).empty || statics[e].data.empty())
            ++e;
        return e;
    };
    statics[withData(6000)].data.back() ^= 0x01;
    const std::size_t firstByte = withData(7000);
    statics[firstByte].data.front() ^= 0x01;
    // Searching from firstByte + 1 picks the next entry with data, so two data entries each change
    // only their first byte.
    statics[withData(firstByte + 1)].data.front() ^= 0x01;
    test::WriteIndexed(statics, modified + "staidx0.mul", modified + "statics0.mul");

    std::string map = ReadFile(original + "map0.mul");
    // Each multiple of 98304 gets a changed block on both sides, 393215 is the last block and
    // 12345 lies in between, which makes the log's nine. block * 196 is the byte offset, so block
    // 393215 starts at byte 77070140, the last 196 bytes of a 77070336-byte map.
    for (std::size_t block : {0, 98303, 98304, 196607, 196608, 294911, 294912, 393215, 12345})
        map.replace(block * 196, 196, Block(static_cast<unsigned>(block), 196));
    WriteFile(modified + "map0.mul", map);

    auto multi = test::ReadIndexed(original + "multi.idx", original + "multi.mul");
    multi[0] = {false, 0, 5, Block(5, 1200)};
    // 8181 is the last multi entry, as the check table's range of 0 to 8181 shows.
    multi[8181] = {false, 0, 6, Block(6, 96012)};
    multi[Find(multi, false, 100)] = {true, 0, 0, ""};
    multi[Find(multi, true, 200)] = {false, 0, 7, Block(7, 36)};
    test::WriteIndexed(multi, modified + "multi.idx", modified + "multi.mul");

    auto verdata = test::ReadVerdata(original + "verdata.mul");
    verdata[0].data = Block(8, 300);           // replaced, longer
    verdata[7].data = verdata[7].data.substr(0, 1);  // replaced, shorter
    verdata[9].extra ^= 1;                     // extra only
    // These keys come from indexes past kClientVerdataBlocks. The log must count these 20 as
    // added, and the two data edits plus the extra change as 3 replaced.
    for (std::uint32_t i = 0; i < 20; ++i) {   // new keys
        const synth::VerdataKey key = synth::VerdataKeyOf(synth::kClientVerdataBlocks + i);
        verdata.push_back({key.fileId, key.blockId, i, Block(i, 10 + i)});
    }
    // Sorted so that the edited file is in key order; the unsorted case has its own test, where
    // create logs that the blocks are not sorted by key.
    test::SortByKey(verdata);
    test::WriteVerdata(verdata, modified + "verdata.mul");

    const std::string log = Create(original, modified, game.Path("Patches"));
    EXPECT_NE(log.find("statics: 11 entries changed (2 without data)"), std::string::npos) << log;
    EXPECT_NE(log.find("map: 9 blocks changed"), std::string::npos) << log;
    EXPECT_NE(log.find("verdata: 3 blocks replaced, 20 added"), std::string::npos) << log;
    // No findings means check accepts what create wrote, before the launch installs it.
    EXPECT_EQ(Findings(game.Path("Patches"), "SHARD"), "");

    game.Launch();
    for (const char* f : kDataFiles)
        EXPECT_TRUE(ReadFile(game.Path(f)) == ReadFile(modified + f)) << f;
    // After the launch, ostv.ini must hold the same four tags as the set's ini.
    for (const char* key : {"PSStatic", "PSMap", "PSMulti", "PSVerdata"})
        EXPECT_EQ(Custom(game.Path("ostv.ini"), key), Custom(game.Path("Patches/SHARD.ini"), key)) << key;
}

TEST(CreateRoundTrip, TagsFollowTheContentAndUnchangedGroupsStayOff)
{
    test::TempDir work;
    const std::string original = work.Root() + "original/";
    const std::string modified = work.Root() + "modified/";
    // Only one verdata block changes and the multi files are rewritten from the reader's entries,
    // so verdata is the only group the set turns on.
    WriteSmallClient(original, 3);
    CopyClient(original, modified);
    auto verdata = test::ReadVerdata(original + "verdata.mul");
    verdata[3].data = "new";
    test::SortByKey(verdata);
    test::WriteVerdata(verdata, modified + "verdata.mul");
    // The same entries laid out in another order are no change.
    auto multi = test::ReadIndexed(original + "multi.idx", original + "multi.mul");
    test::WriteIndexed(multi, modified + "multi.idx", modified + "multi.mul");

    // Both output directories exist before create runs; a missing one is tested separately.
    for (const char* out : {"a", "b"})
        fs::create_directories(work.Path(out));
    Create(original, modified, work.Root() + "a");
    // Two runs on the same input must write the same ini byte for byte, tag included.
    Create(original, modified, work.Root() + "b");
    const std::string a = work.Root() + "a/SHARD.ini";
    EXPECT_EQ(ReadFile(a), ReadFile(work.Root() + "b/SHARD.ini"));
    EXPECT_EQ(Custom(a, "PatchVerdata"), "1");
    EXPECT_EQ(Custom(a, "ShardName"), "Test Shard");
    EXPECT_EQ(Custom(a, "IP"), "shard.example,2593");
    EXPECT_EQ(Custom(a, "Version"), "v1");
    // Unchanged groups get tag 0 and flag 0; the check table reports tag 0 as a fault only when
    // the flag is on.
    for (const char* key : {"PSStatic", "PSMap", "PSMulti"})
        EXPECT_EQ(Custom(a, key), "0") << key;
    for (const char* key : {"PatchStatics", "PatchMap", "PatchMulti"})
        EXPECT_EQ(Custom(a, key), "0") << key;
    const std::string tag = Custom(a, "PSVerdata");
    EXPECT_EQ(tag.size(), 32u);

    // Changing a second block's data keeps the keys sorted. It must give a new tag, and check must
    // still accept the set.
    verdata[4].data = "other";
    test::WriteVerdata(verdata, modified + "verdata.mul");
    Create(original, modified, work.Root() + "b");
    EXPECT_NE(Custom(work.Root() + "b/SHARD.ini", "PSVerdata"), tag);
    EXPECT_EQ(Findings(work.Root() + "b", "SHARD"), "");

    // For a set where only verdata changed, only the ini and one verdata patch may be written; the
    // sort makes the listing order fixed.
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(work.Path("a")))
        files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"SHARD.ini", "SHARD_Verdata.pch"}));
}

TEST(CreateRoundTrip, WhatThePatchesCannotSayShipsAsBaseFiles)
{
    test::TempDir work;
    Game game("SHARD");
    const std::string original = game.Root();
    const std::string modified = work.Root() + "modified/";
    WriteSmallClient(original, 5);
    CopyClient(original, modified);
    // One extra 196-byte block gives the map a new size. Together with the removed verdata block
    // below, both groups must ship as whole base files rather than patches.
    WriteFile(modified + "map0.mul", ReadFile(original + "map0.mul") + Block(1, 196));  // another size
    auto verdata = test::ReadVerdata(original + "verdata.mul");
    verdata.erase(verdata.begin() + 2);  // a launch cannot take a block away
    test::WriteVerdata(verdata, modified + "verdata.mul");
    // An earlier set of this name: its multi files go, its other sections stay.
    game.dir.Write("Patches/SHARD.ini", "[AutoUpdate]\r\nInfo=http://keep.example/x.inf\r\n[Custom]\r\nPSMulti=old\r\n");
    // One of the old multi files is named in lower case. Both must still be removed, since multi
    // is unchanged.
    game.dir.Write("Patches/shard_multi.pch", "old");
    game.dir.Write("Patches/SHARD_Multiidx.pch", "old");

    const std::string log = Create(original, modified, game.Path("Patches"));
    // The small client's map is shorter than the full size, and the log gives that as the reason
    // for shipping it whole.
    EXPECT_NE(log.find("map: shipped whole as base files (the original map0.mul is shorter than 77070336 bytes)"),
              std::string::npos) << log;
    EXPECT_NE(log.find("verdata: shipped whole as base files (block"), std::string::npos) << log;
    EXPECT_NE(log.find("removed shard_multi.pch"), std::string::npos) << log;
    // Neither an old multi index nor a map patch may remain beside the base file.
    EXPECT_FALSE(game.dir.Exists("Patches/SHARD_Multiidx.pch"));
    EXPECT_FALSE(game.dir.Exists("Patches/SHARD_map0.pch"));
    EXPECT_EQ(ReadFile(game.Path("Patches/SHARD_map0.org")), ReadFile(modified + "map0.mul"));
    // Sections of the earlier ini other than [Custom] survive, while PSMulti=old becomes 0.
    EXPECT_EQ(IniFile(game.Path("Patches/SHARD.ini")).ReadString("AutoUpdate", "Info", ""), "http://keep.example/x.inf");
    EXPECT_EQ(Custom(game.Path("Patches/SHARD.ini"), "PSMulti"), "0");
    EXPECT_EQ(Findings(game.Path("Patches"), "SHARD"), "");

    game.Launch();
    for (const char* f : kDataFiles)
        EXPECT_TRUE(ReadFile(game.Path(f)) == ReadFile(modified + f)) << f;
}

TEST(CreateRoundTrip, VerdataKeysInAnyOrderInstallAsTheSameBlocksSorted)
{
    test::TempDir work;
    Game game("SHARD");
    const std::string original = game.Root();
    const std::string modified = work.Root() + "modified/";
    WriteSmallClient(original, 7);
    CopyClient(original, modified);
    // The edits work on the reader's unsorted list. Block 1 is replaced before the inserts shift
    // the indexes, and the log counts the two inserted keys as added.
    auto verdata = test::ReadVerdata(original + "verdata.mul");  // shuffled by the generator
    verdata[1].data = "replaced";
    verdata.insert(verdata.begin() + 5, {99, 1, 7, "added in the middle"});
    verdata.insert(verdata.begin(), {0, 0, 0, ""});
    // The file is written in this unsorted order, which create reports as not sorted by key.
    test::WriteVerdata(verdata, modified + "verdata.mul");

    const std::string log = Create(original, modified, game.Path("Patches"));
    EXPECT_NE(log.find("verdata: 1 blocks replaced, 2 added"), std::string::npos) << log;
    EXPECT_NE(log.find("not sorted by key"), std::string::npos) << log;
    game.Launch();
    // The launch must install the blocks in key order, so the expected file is the same list
    // sorted.
    test::SortByKey(verdata);
    test::WriteVerdata(verdata, work.Root() + "expected.mul");
    EXPECT_TRUE(ReadFile(game.Path("verdata.mul")) == ReadFile(work.Root() + "expected.mul"));
}

struct InputFault {
    const char* name;
    const char* file;  // in the modified ("m/") or original ("o/") directory
    // Changes or removes the file at the given path in place.
    std::function<void(const std::string& path)> damage;
    // This is a part of the exception text; the test also requires the file's name in it.
    const char* message;
};

// A current install edited in its MUL form and written back into containers.
struct Edited {
    // The map in MUL form, as 196-byte blocks, which WriteCurrentInstall packs into
    // map0LegacyMUL.uop.
    std::string map;
    // Holds one entry per multi id; empty entries are left out of the container.
    std::vector<test::IndexedEntry> multis;
};

// Builds the map container from a temporary MUL file, which it then deletes. Each multi with data
// goes into MultiCollection.uop under its id's name, together with the given housing.bin, and a
// one-item MainMisc.uop is added. hiddenFlagsOf names the one multi whose flags become 257; -1
// changes none.
void WriteCurrentInstall(const std::string& dir, const Edited& e, const std::string& housing, int hiddenFlagsOf = -1)
{
    fs::create_directories(dir);
    WriteFile(dir + "map.tmp", e.map);
    synth::WriteMapUop(dir + "map0LegacyMUL.uop", dir + "map.tmp");
    fs::remove(dir + "map.tmp");
    std::vector<synth::UopItem> items;
    for (unsigned id = 0; id < e.multis.size(); ++id) {
        if (e.multis[id].empty)
            continue;
        std::string content = test::MultiInContainer(id, e.multis[id].data);
        // The size check makes sure bytes 16 and 17 lie inside the content before they are
        // written.
        if (static_cast<int>(id) == hiddenFlagsOf && content.size() >= 22)
            content[16] = 1, content[17] = 1;  // flags 257: a "generic" item, which multi.mul cannot say
        items.push_back({test::MultiName(id), {content.begin(), content.end()}, true});
    }
    items.push_back({"build/multicollection/housing.bin", {housing.begin(), housing.end()}, true});
    synth::WriteUop(dir + "MultiCollection.uop", items, 100, 7);
    synth::WriteUop(dir + "MainMisc.uop", {{"build/mainmisc/00000000.bin", {'m'}, true}}, 10);
}

TEST(CreateFromContainers, TwoCurrentInstallsGiveASetThatALaunchTurnsOneIntoTheOther)
{
    test::TempDir work;
    const std::string mul = work.Root() + "mul/";
    synth::WriteClient(mul, 13, synth::kCurrentInstallAsMul);
    // Both installs start from the same MUL data, read once, so the edits below are the only
    // differences between them.
    const Edited original{ReadFile(mul + "map0.mul"), test::ReadIndexed(mul + "multi.idx", mul + "multi.mul")};
    Edited edited = original;
    // The five map blocks, including both sides of 4096 and the last block 393215, give the log's
    // 5 changed blocks.
    for (std::size_t block : {0, 4095, 4096, 98304, 393215})
        edited.map.replace(block * 196, 196, Block(static_cast<unsigned>(block), 196));
    // A flipped byte, an emptied entry and a filled one make up the 3 changed multi entries that
    // the first case logs.
    edited.multis[Find(edited.multis, false, 10)].data[3] ^= 1;
    edited.multis[Find(edited.multis, false, 500)] = {true, 0, 0, ""};
    edited.multis[Find(edited.multis, true, 900)] = {false, 0, 0, std::string(32, '\x02')};
    const std::size_t generic = Find(edited.multis, false, 3000);

    struct Case {
        const char* what;
        int hiddenFlagsOf;
        const char* logs;
    };
    // The first case ships multi as patch files. In the second, flags that multi.mul cannot hold
    // make create ship the whole container as Multi.org.
    for (const Case& c : {Case{"patch files", -1, "multi: 3 entries changed"},
                          Case{"a multi multi.mul cannot hold", static_cast<int>(generic),
                               "multi: shipped whole as the base file Multi.org, a UOP container"}}) {
        SCOPED_TRACE(c.what);
        // Each case needs its own game, since the launch changes that game's files.
        Game game("SHARD");
        synth::WriteClient(game.Root(), 13, synth::kCurrentInstall);
        // housing.bin is taken from the generated container, so both installs carry the same copy
        // of it.
        const std::string housing = test::TestUop(ReadFile(game.Path("MultiCollection.uop"))).Content(
            std::string_view("build/multicollection/housing.bin"));
        // The game's containers are rewritten from the unedited data, so they differ from the
        // modified ones only by the edits.
        WriteCurrentInstall(game.Root(), original, housing);
        const std::string modified = work.Root() + "modified/";
        // The second case reuses this path, and copy_file below throws if its target already
        // exists.
        fs::remove_all(modified);
        WriteCurrentInstall(modified, edited, housing, c.hiddenFlagsOf);
        for (const char* f : {"statics0.mul", "staidx0.mul", "verdata.mul"})
            fs::copy_file(game.Path(f), modified + f);

        const std::string log = Create(game.Root(), modified, game.Path("Patches"));
        EXPECT_NE(log.find("map: 5 blocks changed"), std::string::npos) << log;
        EXPECT_NE(log.find(c.logs), std::string::npos) << log;
        EXPECT_EQ(Findings(game.Path("Patches"), "SHARD"), "");

        game.Launch();
        const test::TestUop map(ReadFile(game.Path("map0LegacyMUL.uop")));
        EXPECT_TRUE(map.Map() == test::TestUop(ReadFile(modified + "map0LegacyMUL.uop")).Map());
        const test::TestUop got(ReadFile(game.Path("MultiCollection.uop")));
        const test::TestUop want(ReadFile(modified + "MultiCollection.uop"));
        // Equal entry counts plus equal content for each hash of the wanted container mean no
        // entry was lost or added.
        ASSERT_EQ(got.Entries().size(), want.Entries().size());
        for (const auto& [hash, e] : want.Entries())
            EXPECT_EQ(got.Content(hash), want.Content(hash)) << std::hex << hash;
        EXPECT_EQ(Custom(game.Path("ostv.ini"), "PSMulti"), Custom(game.Path("Patches/SHARD.ini"), "PSMulti"));
    }
}

TEST(CreateInputs, MissingOrDamagedInputWritesNothingAndNamesTheFile)
{
    const InputFault cases[] = {
        {"missing map", "m/map0.mul", [](const std::string& p) { fs::remove(p); }, "Cannot open file "},
        {"index points outside", "o/staidx0.mul",
         [](const std::string& p) {
             std::string s = ReadFile(p);
             // Overwrites the first 8 bytes of the original index, the offset and length of entry
             // 0, so that entry points outside its data file.
             s.replace(0, 8, std::string("\x00\x00\x00\x01\x10\x00\x00\x00", 8));
             WriteFile(p, s);
         },
         "entry 0 points outside"},
        {"verdata table cut short", "m/verdata.mul",
         [](const std::string& p) { WriteFile(p, std::string("\xFF\x00\x00\x00", 4) + "short"); },
         "the block table is cut short"},
    };
    for (const InputFault& c : cases) {
        // Each case starts from a fresh directory, so one case's damage cannot reach the next.
        test::TempDir work;
        WriteSmallClient(work.Root() + "o/", 9);
        CopyClient(work.Root() + "o/", work.Root() + "m/");
        // Replacing the modified map gives create something to write, so an empty output proves
        // that it stopped.
        WriteFile(work.Root() + "m/map0.mul", "a change that would be shipped");
        fs::create_directories(work.Path("out"));
        const std::string path = work.Path(c.file).string();
        c.damage(path);
        try {
            Create(work.Root() + "o", work.Root() + "m", work.Root() + "out");
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::exception& e) {
            // The error must name both the fault and the damaged file, the file by its name alone.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(fs::path(path).filename().string()), std::string::npos)
                << c.name << ": " << e.what();
        }
        // A failing create leaves the existing output directory empty.
        EXPECT_TRUE(fs::is_empty(work.Path("out"))) << c.name;
    }
}

TEST(CreateInputs, AMissingOutputDirectoryIsMadeWithItsParents)
{
    test::TempDir work;
    WriteSmallClient(work.Root() + "o/", 4);
    CopyClient(work.Root() + "o/", work.Root() + "m/");
    WriteFile(work.Root() + "m/map0.mul", "a change that is shipped as a base file");
    // new/sets does not exist yet; create must make both levels.
    Create(work.Root() + "o", work.Root() + "m", work.Root() + "new/sets");
    EXPECT_TRUE(fs::is_regular_file(work.Path("new/sets/SHARD.ini")));

    // A regular file where a directory is needed makes that directory impossible to create, and
    // the error must name the full path.
    WriteFile(work.Root() + "file", "");
    try {
        Create(work.Root() + "o", work.Root() + "m", work.Root() + "file/sets");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create the directory " + work.Root() + "file/sets"),
                  std::string::npos)
            << e.what();
    }
}

TEST(CreateInputs, CommandLineStatusAndRefusedOptions)
{
    test::TempDir work;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* text;  // in the output or the error output
    };
    const std::string dir = work.Root();
    // Usage errors return 2, refused values and failed runs return 1, and help returns 0. An
    // address without a port and a name holding a slash are refused with 1, not 2.
    const Case cases[] = {
        {{}, 2, "usage:"},
        {{"--help"}, 0, "create   compares"},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
        {{"create", "--original", dir, "--modified", dir, "--name", "S"}, 2, "--out is missing"},
        {{"create", "--original", dir, "--modified", dir, "--name", "S", "--out", dir, "--ip", "host"}, 1,
         "the address is not HOST,PORT"},
        {{"create", "--original", dir, "--modified", dir, "--name", "a/b", "--out", dir}, 1, "cannot hold"},
        {{"create", "--original", dir + "none", "--modified", dir, "--name", "S", "--out", dir}, 1, "No such directory"},
        {{"check", dir}, 2, "check takes a directory and a set name"},
        {{"check", dir, "NONE"}, 1, "error: NONE.ini: there is no patch set file"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(RunCommandLine(c.args, out, err), c.status) << c.text;
        // The text may appear in either stream, so both are searched.
        EXPECT_NE((out.str() + err.str()).find(c.text), std::string::npos) << out.str() << err.str();
    }
}

}  // namespace
}  // namespace ostv::mkpatch
