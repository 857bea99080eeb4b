// Current installs: the map and the multis patched inside their UOP containers give what the
// same patch set gives on the same install in MUL form; a switch to "<OSI>" and back gives
// the saved and the patched containers byte for byte; a damaged container is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "PatchFixture.h"
#include "Synth.h"
#include "UopTestReader.h"
#include "patch/UopContainer.h"
#include "platform/Error.h"

namespace fs = std::filesystem;

namespace ostv {
namespace {

using test::Slurp;
using test::TestUop;

// 393216 × 196 = 77,070,336 bytes, the map size the patch format covers; the MUL base map is cut
// to it.
constexpr std::uint64_t kPatchMapBytes = std::uint64_t{393216} * 196;

TEST(UopName, HashesAsTheNotesSay)
{
    // The same known hash from the engine's NameHash and from the test generator's UopHash.
    EXPECT_EQ(uop::NameHash("build/multicollection/housing.bin"), 0x126D1E99DDEDEE0Aull);
    EXPECT_EQ(synth::UopHash("build/multicollection/housing.bin"), 0x126D1E99DDEDEE0Aull);
    // Every length of tail, against the generator's hash written from the notes.
    std::string name;
    // The comma expression grows the name after each check, so lengths 0 to 39 are tested and the
    // first letter added is 'b'.
    for (int n = 0; n < 40; ++n, name.push_back(static_cast<char>('a' + n % 26)))
        EXPECT_EQ(uop::NameHash(name), synth::UopHash(name)) << name.size();
    // Map chunks have eight-digit numbers, multis six.
    EXPECT_EQ(uop::MapChunkName(7), "build/map0legacymul/00000007.dat");
    EXPECT_EQ(uop::MultiName(123), "build/multicollection/000123.bin");
}

TEST(UopChecksum, AReplacedRunMovesTheStoredChecksumToTheNewBytesOne)
{
    std::string bytes = test::Bytes(5000, 3);
    // The zlib Adler-32 of a whole string, started from adler32(0, nullptr, 0).
    auto adler = [](const std::string& s) {
        return static_cast<std::uint32_t>(
            adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
    };
    std::uint32_t sum = adler(bytes);
    // 4804 + 196 = 5000, so the last run ends exactly at the buffer's end. The checksum is carried
    // from one replacement to the next, so errors would accumulate.
    for (const std::size_t at : {0u, 1234u, 4804u}) {
        const std::string before = bytes.substr(at, 196);
        const std::string after = test::Bytes(196, static_cast<unsigned>(at));
        // The stored checksum is updated from the old and new 196 bytes alone, then compared with
        // a full recomputation.
        sum = uop::AdlerAfterReplacing(sum, bytes.size(), at, {reinterpret_cast<const unsigned char*>(before.data()), 196},
                                       {reinterpret_cast<const unsigned char*>(after.data()), 196});
        bytes.replace(at, 196, after);
        EXPECT_EQ(sum, adler(bytes)) << at;
    }
}

// A game directory of hard links to pristine files: a launch replaces files by rename, so the
// pristine ones stay as they are.
void LinkGame(const fs::path& pristine, const fs::path& game)
{
    // Patches/Backup is created because the phases write their saved originals there.
    fs::create_directories(game / "Patches" / "Backup");
    // Only regular files are linked; subdirectories of the pristine tree are skipped.
    for (const auto& e : fs::directory_iterator(pristine))
        if (e.is_regular_file())
            fs::create_hard_link(e.path(), game / e.path().filename());
}

// One launch of the map and multi phases, as Launcher::Run makes it.
struct Launch {
    // Each Launch has its own recording view and message list, so Lines() shows one launch only.
    test::RecordingView view;
    MessageList box{&view};
    Gauge gauge{&view};
    test::NameTexts texts;
    Progress progress{box, gauge, texts};

    bool Run(const fs::path& game, const std::string& set)
    {
        // Settings, and so the PS tags, live in the game directory and carry over between launches
        // there.
        IniFile settings((game / "ostv.ini").string());
        std::optional<IniFile> patchSet;
        // "<OSI>" has no set ini; PatchRun then gets a null set.
        if (set != "<OSI>")
            patchSet.emplace((game / "Patches" / (set + ".ini")).string());
        // GameDirectory gets the path with a trailing "/".
        PatchRun run{GameDirectory(game.string() + "/"), settings, progress, set, patchSet ? &*patchSet : nullptr, "Shard"};
        // The backup phase runs first so that originals are saved before the map and multi phases
        // change them. "<OSI>" passes default flags.
        RunBackupPhase(run, set == "<OSI>" ? PatchFlags{} : PatchFlags{false, true, true, false});
        RunMapPhase(run, true);
        RunMultiPhase(run, true);
        // True when no phase set the error flag; a thrown Error propagates to the test.
        return !run.errorFlag;
    }
};

// A shard's own multis: of every ten multis one emptied and one moved by a tile.
std::pair<std::string, std::string> ModifiedMultis(const std::string& index, const std::string& data)
{
    std::string newIndex, newData;
    int n = 0;
    // Walks the 12-byte entries. Present multis are counted from 1: every tenth from the 3rd (3,
    // 13, 23, …) is emptied, and every tenth from the 7th of at least 16 bytes gets bit 0 of its
    // byte 2 flipped.
    for (std::size_t at = 0; at + 12 <= index.size(); at += 12) {
        std::uint32_t offset = test::At32(index, at);
        // For an empty entry the length read is 0, so the substring is empty and offset 0 is only
        // a placeholder.
        std::string entry = data.substr(offset == 0xFFFFFFFFu ? 0 : offset, test::At32(index, at + 4));
        if (offset != 0xFFFFFFFFu) {
            if (++n % 10 == 3)
                offset = 0xFFFFFFFFu;
            else if (n % 10 == 7 && entry.size() >= 16)
                entry[2] = static_cast<char>(entry[2] ^ 1);
        }
        if (offset == 0xFFFFFFFFu) {
            newIndex += test::U32(0xFFFFFFFFu) + test::U32(0) + test::U32(0);
            continue;
        }
        // Present entries are packed one after another in the new data, with the third field
        // written as 0.
        newIndex += test::U32(static_cast<std::uint32_t>(newData.size())) +
                    test::U32(static_cast<std::uint32_t>(entry.size())) + test::U32(0);
        newData += entry;
    }
    return {newIndex, newData};
}

// The files a row of the round trip gives the patch set.
enum SetFiles : unsigned { kPatches = 1, kMulBases = 2, kContainerBases = 4 };

struct Row {
    const char* name;
    unsigned files;
};
// Lets gtest print a row by its name.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// Compares patching in UOP containers with patching the same install in MUL form. The expensive
// synthesized install is built once for all rows; each test gets its own work_ directory.
class UopRoundTrip : public ::testing::TestWithParam<Row> {
protected:
    // One pristine install in both forms and the set's files, shared by the rows.
    static void SetUpTestSuite()
    {
        // Held by pointer so it outlives single tests and is freed in TearDownTestSuite.
        pristine_ = new test::TempDir;
        const fs::path root = pristine_->Path("");
        // The same synthesized install twice: once in MUL form, once with containers.
        synth::WriteClient((root / "mul").string(), 21, synth::kCurrentInstallAsMul);
        synth::WriteClient((root / "uop").string(), 21, synth::kCurrentInstall);
        const fs::path set = root / "set";
        fs::create_directories(set / "pch");
        synth::WriteMapPatch((set / "pch" / "RT_map0.pch").string(), 21, 3000);
        synth::WriteMultiPatch((set / "pch" / "RT_Multi.pch").string(), (set / "pch" / "RT_Multiidx.pch").string(), 21,
                               600, 16);
        // MUL base files: a map of the patch format's size with other bytes here and there,
        // and another set of multis.
        fs::create_directories(set / "mulorg");
        // Cut to kPatchMapBytes, then one byte is changed in each stride of 999983 from byte 777
        // on, so the base differs from the pristine map.
        std::string map = Slurp(root / "mul" / "map0.mul").substr(0, kPatchMapBytes);
        for (std::size_t at = 777; at < map.size(); at += 999983)
            map[at] = static_cast<char>(map[at] ^ 0x5A);
        pristine_->Write("set/mulorg/RT_map0.org", map);
        const auto [index, data] = ModifiedMultis(Slurp(root / "mul" / "multi.idx"), Slurp(root / "mul" / "multi.mul"));
        pristine_->Write("set/mulorg/RT_Multiidx.org", index);
        pristine_->Write("set/mulorg/RT_Multi.org", data);
        // Container base files made from them (the map at full length).
        fs::create_directories(set / "uoporg");
        // The changed prefix is laid over the full-length map, so the container base keeps the
        // chunks past the patch format's size.
        std::string full = Slurp(root / "mul" / "map0.mul");
        full.replace(0, map.size(), map);
        pristine_->Write("set/full-map0.mul", full);
        synth::WriteMapUop((set / "uoporg" / "RT_map0.org").string(), (set / "full-map0.mul").string());
        // The container base for multis is built from the modified MUL base files, so the two
        // kinds of base describe the same multis.
        synth::WriteMultiUop((set / "uoporg" / "RT_Multi.org").string(), (set / "mulorg" / "RT_Multiidx.org").string(),
                             (set / "mulorg" / "RT_Multi.org").string(), 99);
    }
    static void TearDownTestSuite()
    {
        delete pristine_;
        pristine_ = nullptr;
    }

    fs::path Pristine(const char* rel) const { return pristine_->Path(rel); }

    // The install of form `form` ("mul", "uop") with the row's set files, in `game`.
    void MakeGame(const char* form, const fs::path& game, unsigned files) const
    {
        // Hard links keep the pristine files intact, since launches replace files by rename.
        LinkGame(Pristine(form), game);
        if (std::string(form) == "mul")  // multi.mul of 16-byte records has no accepted size: saved before
            for (const char* f : {"map0.mul", "multi.mul", "multi.idx"})
                fs::copy_file(Pristine(form) / f, game / "Patches" / "Backup" / f);
        // Each bit in files copies one directory of set files straight into Patches.
        for (const auto& [bit, dir] : {std::pair{kPatches, "set/pch"}, std::pair{kMulBases, "set/mulorg"},
                                       std::pair{kContainerBases, "set/uoporg"}})
            if (files & bit)
                for (const auto& e : fs::directory_iterator(Pristine(dir)))
                    fs::copy_file(e.path(), game / "Patches" / e.path().filename());
        // The set asks for the map and multis to be patched; the tag value "rt" differs from any
        // stored tag.
        std::ofstream(game / "Patches" / "RT.ini") << "[Custom]\r\nPatchMap=1\r\nPatchMulti=1\r\nPSMap=rt\r\nPSMulti=rt\r\n";
    }

    static test::TempDir* pristine_;
    test::TempDir work_;
};

test::TempDir* UopRoundTrip::pristine_ = nullptr;

TEST_P(UopRoundTrip, GivesTheMapAndTheMultisOfTheMulInstall)
{
    const fs::path mul = work_.Path("mul");
    const fs::path uop = work_.Path("uop");
    MakeGame("mul", mul, GetParam().files);
    MakeGame("uop", uop, GetParam().files);
    Launch onMul, onUop;
    ASSERT_TRUE(onMul.Run(mul, "RT"));
    // On failure the launch's message lines are printed.
    ASSERT_TRUE(onUop.Run(uop, "RT")) << ::testing::PrintToString(onUop.box.Lines());
    // On the container install neither phase may create a MUL file.
    EXPECT_FALSE(fs::exists(uop / "map0.mul") || fs::exists(uop / "multi.mul")) << "a MUL file was written";

    // The map: what the MUL install holds, and past it the container's own chunks.
    const std::string mulMap = Slurp(mul / "map0.mul");
    // TestUop parses the container.
    const TestUop mapUop(Slurp(uop / "map0LegacyMUL.uop"));
    // Map() joins the chunks into one map.
    const std::string uopMap = mapUop.Map();
    const std::string original = Slurp(Pristine("mul") / "map0.mul");
    // The patched map keeps the original's full length.
    ASSERT_EQ(uopMap.size(), original.size());
    // The MUL map may be shorter, cut to the patch format's size by a MUL base file.
    ASSERT_LE(mulMap.size(), uopMap.size());
    EXPECT_TRUE(uopMap.compare(0, mulMap.size(), mulMap) == 0) << "the maps differ";
    // Past the MUL map's length, the bytes must still be the pristine ones.
    EXPECT_TRUE(uopMap.compare(mulMap.size(), std::string::npos, original, mulMap.size()) == 0)
        << "the chunks past the MUL map changed";
    EXPECT_TRUE(mapUop.ChecksumsRight());

    // Every multi as the container holds it, against the MUL install's converted.
    const TestUop multiUop(Slurp(uop / "MultiCollection.uop"));
    const std::string index = Slurp(mul / "multi.idx");
    const std::string data = Slurp(mul / "multi.mul");
    int present = 0;
    // A multi must be in the container exactly when the MUL index has it, and its content must be
    // the MUL record as MultiInContainer converts it.
    for (unsigned id = 0; id < 8182; ++id) {
        const std::uint32_t offset = test::At32(index, id * 12);
        const std::string name = test::MultiName(id);
        ASSERT_EQ(multiUop.Has(name), offset != 0xFFFFFFFFu) << "multi " << id;
        if (offset == 0xFFFFFFFFu)
            continue;
        ++present;
        ASSERT_EQ(multiUop.Content(name), test::MultiInContainer(id, data.substr(offset, test::At32(index, id * 12 + 4))))
            << "multi " << id;
    }
    // Guards against a pass in which nearly every multi was empty.
    EXPECT_GT(present, 1000);
    EXPECT_TRUE(multiUop.ChecksumsRight());
    // The header's file count must equal the number of entries read.
    EXPECT_EQ(multiUop.FileCount(), multiUop.Entries().size());

    // What the patch set does not change stays byte for byte, housing.bin included.
    const TestUop before(Slurp((GetParam().files & kContainerBases ? Pristine("set/uoporg") / "RT_Multi.org"
                                                                   : Pristine("uop") / "MultiCollection.uop")));
    int kept = 0;
    // Every entry whose content is unchanged must keep its slot bytes and stored bytes exactly;
    // changed or removed entries are skipped.
    for (const auto& [hash, e] : before.Entries()) {
        const auto now = multiUop.Entries().find(hash);
        if (now == multiUop.Entries().end() || multiUop.Content(hash) != before.Content(hash))
            continue;
        ++kept;
        EXPECT_EQ(now->second.slotBytes, e.slotBytes) << std::hex << hash;
        EXPECT_EQ(multiUop.Stored(hash), before.Stored(hash)) << std::hex << hash;
    }
    // At least 100 unchanged entries must be compared, so the check cannot pass empty.
    EXPECT_GT(kept, 100);
    // housing.bin is compared by hash whether or not the loop above covered it.
    EXPECT_EQ(multiUop.Stored(synth::UopHash("build/multicollection/housing.bin")),
              before.Stored(synth::UopHash("build/multicollection/housing.bin")));
}

INSTANTIATE_TEST_SUITE_P(Sets, UopRoundTrip,
                         ::testing::Values(Row{"patch files", kPatches},
                                           Row{"MUL base files and patch files", kPatches | kMulBases},
                                           Row{"MUL base files", kMulBases},
                                           Row{"container base files", kContainerBases}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST_F(UopRoundTrip, SwitchingToOsiAndBackGivesTheSavedAndThePatchedContainers)
{
    const fs::path game = work_.Path("uop");
    // Patch files only, so the set patches the containers from their saved originals.
    MakeGame("uop", game, kPatches);
    const std::string map = Slurp(game / "map0LegacyMUL.uop");
    const std::string multis = Slurp(game / "MultiCollection.uop");
    Launch first, osi, again;
    ASSERT_TRUE(first.Run(game, "RT"));
    const std::string patchedMap = Slurp(game / "map0LegacyMUL.uop");
    const std::string patchedMultis = Slurp(game / "MultiCollection.uop");
    EXPECT_NE(patchedMap, map);
    EXPECT_NE(patchedMultis, multis);
    // The first launch saves the untouched containers in Patches/Backup before patching.
    EXPECT_EQ(Slurp(game / "Patches" / "Backup" / "map0LegacyMUL.uop"), map);
    EXPECT_EQ(Slurp(game / "Patches" / "Backup" / "MultiCollection.uop"), multis);
    EXPECT_NE(std::find(first.box.Lines().begin(), first.box.Lines().end(), "Patching map0LegacyMUL.uop"),
              first.box.Lines().end());

    // Switching to "<OSI>" must put back the saved containers byte for byte.
    ASSERT_TRUE(osi.Run(game, "<OSI>"));
    EXPECT_TRUE(Slurp(game / "map0LegacyMUL.uop") == map);
    EXPECT_TRUE(Slurp(game / "MultiCollection.uop") == multis);
    EXPECT_NE(std::find(osi.box.Lines().begin(), osi.box.Lines().end(), "Restoring MultiCollection.uop"),
              osi.box.Lines().end());

    // Returning to the set must give the same bytes as the first patch, so patching from the saved
    // originals is repeatable.
    ASSERT_TRUE(again.Run(game, "RT"));
    EXPECT_TRUE(Slurp(game / "map0LegacyMUL.uop") == patchedMap);
    EXPECT_TRUE(Slurp(game / "MultiCollection.uop") == patchedMultis);
}

// A small current install whose MultiCollection.uop is damaged one way or another.
struct Damage {
    const char* name;
    void (*apply)(std::string& container);
};
void PrintTo(const Damage& damage, std::ostream* os) { *os << damage.name; }

class DamagedContainer : public ::testing::TestWithParam<Damage> {
protected:
    // A small install with five multis. The container is built from m.idx/m.mul, and a second
    // container, MainMisc.uop, holds one entry. good keeps the intact container bytes; damaged is
    // a copy with the row's fault applied.
    void SetUp() override
    {
        const std::string root = c.dir.Root();
        fs::create_directories(c.dir.Path("Patches/Backup"));
        synth::WriteMulti(root + "m.mul", root + "m.idx", 5, 48000, 16);
        synth::WriteMultiUop(root + "MultiCollection.uop", root + "m.idx", root + "m.mul", 5);
        synth::WriteUop(root + "MainMisc.uop", {{"build/mainmisc/00000000.bin", {'m'}, false}});
        synth::WriteMultiPatch(root + "Patches/SET_Multi.pch", root + "Patches/SET_Multiidx.pch", 5, 40, 16);
        good = c.dir.Read("MultiCollection.uop");
        damaged = good;
        GetParam().apply(damaged);
    }

    test::Client c;
    std::string good, damaged;
};

TEST_P(DamagedContainer, IsRefusedByNameAndNothingChanges)
{
    // In the game directory: the backup refuses it, and the launch stops.
    c.dir.Write("MultiCollection.uop", damaged);
    // Only the multis are patched.
    PatchRun run = c.Run("SET", "PatchMulti=1\r\nPSMulti=t1\r\n");
    // The backup phase is expected to refuse the damaged file, flag the run and save nothing.
    RunBackupPhase(run, {false, false, true, false});
    EXPECT_TRUE(run.errorFlag);
    ASSERT_FALSE(c.Lines().empty());
    // The first line names the container and carries the reason text.
    EXPECT_NE(c.Lines().front().find("MultiCollection.uop is damaged and was not saved (Damaged file "), std::string::npos)
        << c.Lines().front();
    EXPECT_FALSE(c.dir.Exists("Patches/Backup/MultiCollection.uop"));
    // The multi phase after the refusal must leave the damaged container as it is.
    RunMultiPhase(run, true);
    EXPECT_EQ(c.dir.Read("MultiCollection.uop"), damaged);

    // As the saved original: the install ends with the error, naming the file.
    c.dir.Write("MultiCollection.uop", good);
    // A good game file with a damaged saved original. The stored tag "0" against "t1" makes the
    // phase install from the backup.
    c.dir.Write("Patches/Backup/MultiCollection.uop", damaged);
    c.settings.WriteString("Custom", "PSMulti", "0");
    PatchRun install = c.Run("SET", "PatchMulti=1\r\nPSMulti=t1\r\n");
    try {
        RunMultiPhase(install, true);
        ADD_FAILURE() << "the damaged container was taken";
    } catch (const Error& e) {
        // The error must point at the saved copy in Backup, not at the game file.
        EXPECT_NE(std::string(e.what()).find("Backup"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("MultiCollection.uop"), std::string::npos) << e.what();
    }
    // The good game file, the tag and the directory stay as they were, with no dot-prefixed file
    // left behind.
    EXPECT_EQ(c.dir.Read("MultiCollection.uop"), good);
    EXPECT_EQ(c.Tag("PSMulti"), "0");
    EXPECT_TRUE(c.HiddenFiles().empty());
}

// Writes v little-endian into the eight bytes at `at`; the caller keeps at + 8 within s.
void Put64(std::string& s, std::size_t at, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedContainer,
    ::testing::Values(Damage{"bad_magic", [](std::string& s) { s[1] = 'X'; }},
                      Damage{"table_past_the_end", [](std::string& s) { Put64(s, 12, s.size() - 20); }},
                      // The first slot of the first block (at 0x200 + 12): its stored size.
                      Damage{"entry_past_the_end", [](std::string& s) {
                                 // 0x200 + 12 is the first slot, and +12 inside it is the stored
                                 // size. Setting it to the container's length makes the entry
                                 // reach past the end.
                                 s.replace(0x200 + 12 + 12, 4, test::U32(static_cast<std::uint32_t>(s.size())));
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostv
