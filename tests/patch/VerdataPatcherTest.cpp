/*
 * Checks the verdata merge against hand-built binary files. A source holds a count, then 20-byte
 * entries (file id, block id, offset, length, extra), then data; a patch is a run of 20-byte
 * headers, each followed directly by its data. Source and Patch build these inputs, Merge writes
 * them into a Client's directory and runs MergeVerdata, and Parse reads the result back while
 * checking its layout. The expected result has every key sorted by file id and then block id as
 * unsigned numbers, with patch records replacing or adding blocks and the data packed in table
 * order. LiteralMerge spells this rule out step by step so that random inputs can be compared byte
 * for byte.
 */
#include <gtest/gtest.h>

#include <random>
#include <tuple>

#include "PatchFixture.h"
#include "patch/VerdataPatcher.h"
#include "platform/Error.h"

namespace ostv {
namespace {

using test::At32;
using test::Client;
using test::U32;

// One table entry or patch record. The extra word is carried through untouched, and the defaulted
// equality lets whole expected vectors be compared at once.
struct Block {
    std::uint32_t fileId, blockId;
    std::string data;
    std::uint32_t extra = 0;
    bool operator==(const Block&) const = default;
};

// Data stored backwards behind the table with a byte between blocks, so that offsets are
// really followed, or packed in table order.
std::string Source(const std::vector<Block>& blocks, bool packed = false)
{
    std::string table = U32(static_cast<std::uint32_t>(blocks.size()));
    std::string data;
    // Data start right after the count and the table. Example: two unpacked blocks "aa" and "bb"
    // give base 44; block 1 is written first, at offset 44 as "bb~", then block 0 at 47 as "aa~",
    // and the file ends at 50.
    const std::size_t base = 4 + 20 * blocks.size();
    std::vector<std::uint32_t> offsets(blocks.size());
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        // Unpacked, the last block is placed first, so its offset is the smallest even though its
        // entry comes last in the table.
        const std::size_t i = packed ? k : blocks.size() - 1 - k;
        offsets[i] = static_cast<std::uint32_t>(base + data.size());
        data += blocks[i].data + (packed ? "" : "~");
    }
    for (std::size_t i = 0; i < blocks.size(); ++i)
        table += U32(blocks[i].fileId) + U32(blocks[i].blockId) + U32(offsets[i]) +
                 U32(static_cast<std::uint32_t>(blocks[i].data.size())) + U32(blocks[i].extra);
    return table + data;
}

// The third header word is written as given. The tests vary it, so the merge output is shown not
// to depend on it.
std::string Patch(const std::vector<Block>& blocks, std::uint32_t ignored = 0)
{
    std::string p;
    for (const Block& b : blocks)
        p += U32(b.fileId) + U32(b.blockId) + U32(ignored) + U32(static_cast<std::uint32_t>(b.data.size())) +
             U32(b.extra) + b.data;
    return p;
}

// Reads a merged file back, checking that its data are packed behind the table in order.
std::vector<Block> Parse(const std::string& file)
{
    std::vector<Block> out;
    const std::uint32_t n = At32(file, 0);
    // Each entry's offset is checked against the running end of the previous block. A gap, a
    // leftover separator byte or an entry out of data order therefore fails the test.
    std::size_t expectedOffset = 4 + 20 * std::size_t{n};
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t at = 4 + 20 * std::size_t{i};
        EXPECT_EQ(At32(file, at + 8), expectedOffset) << "entry " << i;
        const std::uint32_t length = At32(file, at + 12);
        // Entry fields are read at +0 file id, +4 block id, +8 offset, +12 length and +16 extra.
        out.push_back({At32(file, at), At32(file, at + 4), file.substr(At32(file, at + 8), length), At32(file, at + 16)});
        expectedOffset += length;
    }
    // Nothing may follow the last block, so trailing bytes carried over from the source or the
    // patch are also caught.
    EXPECT_EQ(file.size(), expectedOffset);
    return out;
}

std::string Merge(Client& c, const std::string& source, const std::string& patch)
{
    c.dir.Write("src", source);
    c.dir.Write("patch", patch);
    MergeVerdata(c.dir.Root() + "src", c.dir.Root() + "patch", c.dir.Root() + "out", c.progress);
    return c.dir.Read("out");
}

TEST(VerdataMerge, EdgeCases)
{
    constexpr std::uint32_t kHigh = 0x80000001;  // sorts after small ids only when compared unsigned
    struct Case {
        const char* what;
        std::vector<Block> source, patch;
        std::vector<Block> expected;
    };
    const Case cases[] = {
        {"a patch block replaces length, extra and data", {{1, 1, "aa", 5}, {1, 2, "bb", 6}}, {{1, 2, "NEW!", 9}},
         {{1, 1, "aa", 5}, {1, 2, "NEW!", 9}}},
        {"a new key is added at its sorted place", {{1, 1, "aa"}, {3, 0, "cc"}}, {{2, 7, "new"}},
         {{1, 1, "aa"}, {2, 7, "new"}, {3, 0, "cc"}}},
        {"the later of two patch records wins", {{1, 1, "aa"}}, {{1, 1, "first"}, {1, 1, "second"}},
         {{1, 1, "second"}}},
        {"an unsorted source comes out sorted, unsigned", {{kHigh, 0, "h"}, {2, 5, "b"}, {2, 1, "a"}, {0, 9, "z"}}, {},
         {{0, 9, "z"}, {2, 1, "a"}, {2, 5, "b"}, {kHigh, 0, "h"}}},
        {"a key twice in the source: both kept in order, the first replaced",
         {{4, 4, "one"}, {1, 0, "x"}, {4, 4, "two"}}, {{4, 4, "P"}},
         {{1, 0, "x"}, {4, 4, "P"}, {4, 4, "two"}}},
        {"empty patch: sorted and packed", {{2, 0, "b"}, {1, 0, "a"}}, {}, {{1, 0, "a"}, {2, 0, "b"}}},
        {"empty source and three new keys", {}, {{3, 3, "c"}, {1, 1, "a"}, {2, 2, "b"}},
         {{1, 1, "a"}, {2, 2, "b"}, {3, 3, "c"}}},
        {"blocks of no data", {{1, 1, ""}}, {{0, 0, ""}}, {{0, 0, ""}, {1, 1, ""}}},
    };
    for (const Case& k : cases) {
        // Every case runs twice, with different values in the patch's unused header word, and must
        // give the same output both times.
        for (const std::uint32_t ignored : {0u, 0xDEADBEEFu}) {
            Client c;
            const std::string out = Merge(c, Source(k.source), Patch(k.patch, ignored));
            EXPECT_EQ(Parse(out), k.expected) << k.what;
            // The merge reports only its start line. The gauge's maximum is the merged block
            // count, and its position is left at 0.
            EXPECT_EQ(c.Lines(), std::vector<std::string>{"Verdata_StartPatching"});
            EXPECT_EQ(c.gauge.Maximum(), static_cast<int>(k.expected.size())) << k.what;
            EXPECT_EQ(c.gauge.Position(), 0);
        }
    }
    Client c;
    const std::string out = Merge(c, Source({}), Patch({{3, 3, "c"}, {1, 1, "a"}, {2, 2, "b"}}));
    // Reads the first entry's offset field (4 + 8). Three new keys merged into an empty source
    // must still start their data right after a three-entry table.
    EXPECT_EQ(At32(out, 12), 64u) << "count 3: data start at 4 + 3 * 20";
}

// The merge as written out step by step: a linear search for the duplicate and two stages
// of neighbour exchanges, each of Count passes.
std::string LiteralMerge(const std::string& source, const std::string& patch)
{
    struct Slot {
        std::uint32_t f, b, length, extra;
        std::string data;
    };
    std::vector<Slot> t;
    // Source entries are taken in file order, with their data cut out at the stored offsets.
    const std::uint32_t n = At32(source, 0);
    for (std::uint32_t k = 0; k < n; ++k) {
        const std::size_t at = 4 + 20 * std::size_t{k};
        t.push_back({At32(source, at), At32(source, at + 4), At32(source, at + 12), At32(source, at + 16),
                     source.substr(At32(source, at + 8), At32(source, at + 12))});
    }
    for (std::size_t pos = 0; pos < patch.size();) {
        Slot s{At32(patch, pos), At32(patch, pos + 4), At32(patch, pos + 12), At32(patch, pos + 16), {}};
        s.data = patch.substr(pos + 20, s.length);
        pos += 20 + s.length;
        t.push_back(s);
        // The search stops before the record just appended and takes the first match. So a patch
        // key present in the source replaces its first copy, a second patch record for the same
        // key replaces the earlier one, and only an unmatched key stays appended at the end.
        for (std::size_t i = 0; i + 1 < t.size(); ++i)
            if (t[i].f == t.back().f && t[i].b == t.back().b) {
                t[i] = t.back();
                t.pop_back();
                break;
            }
    }
    // These bubble passes swap only on a strict greater-than, so equal file ids keep their
    // previous order. t.size() passes are enough to finish the sort.
    for (std::size_t pass = 0; pass < t.size(); ++pass)
        for (std::size_t j = 0; j + 1 < t.size(); ++j)
            if (t[j].f > t[j + 1].f)
                std::swap(t[j], t[j + 1]);
    // After the first stage, equal file ids sit next to each other, so this stage sorts block ids
    // only inside each group. Records with the same key keep their order, which is why a
    // duplicated source key comes out as the replaced first copy followed by the second.
    for (std::size_t pass = 0; pass < t.size(); ++pass)
        for (std::size_t j = 0; j + 1 < t.size(); ++j)
            if (t[j].f == t[j + 1].f && t[j].b > t[j + 1].b)
                std::swap(t[j], t[j + 1]);
    std::string table = U32(static_cast<std::uint32_t>(t.size())), data;
    // Offsets are packed from the end of the new table, in table order.
    std::uint32_t offset = static_cast<std::uint32_t>(4 + 20 * t.size());
    for (const Slot& s : t) {
        table += U32(s.f) + U32(s.b) + U32(offset) + U32(s.length) + U32(s.extra);
        offset += s.length;
        data += s.data;
    }
    return table + data;
}

TEST(VerdataMerge, SameBytesAsTheLiteralAlgorithmOnRandomInputs)
{
    std::mt19937 rng(12345);
    // Ids come from only eight values, five small ones and three just below 2^32. Random keys
    // therefore collide often, which exercises both duplicates and unsigned ordering.
    auto id = [&]() -> std::uint32_t {
        const auto r = static_cast<std::uint32_t>(rng() % 6);
        return r == 5 ? 0xFFFFFFF0u + static_cast<std::uint32_t>(rng() % 3) : r;  // a few ids above 2^31
    };
    auto extra = [&] { return static_cast<std::uint32_t>(rng()); };
    for (int round = 0; round < 300; ++round) {
        std::vector<Block> source, patch;
        const int sourceCount = static_cast<int>(rng() % 25), patchCount = static_cast<int>(rng() % 25);
        for (int i = 0; i < sourceCount; ++i)
            source.push_back({id(), id(), std::string(rng() % 5, static_cast<char>('a' + i % 26)), extra()});
        for (int i = 0; i < patchCount; ++i)
            patch.push_back({id(), id(), std::string(rng() % 5, static_cast<char>('A' + i % 26)), extra()});
        // Even rounds use packed sources, and odd rounds use the backwards layout with separator
        // bytes. The patch's unused word is random.
        const std::string src = Source(source, round % 2 == 0), pch = Patch(patch, rng());
        Client c;
        ASSERT_EQ(Merge(c, src, pch), LiteralMerge(src, pch)) << "round " << round;
    }
}

TEST(VerdataMerge, DamagedInputsNameTheFileAndWriteNothing)
{
    // 65536 entries of file 1 with block ids 0 to 65535, all of zero length at offset 0. This is a
    // full table, and it is accepted by itself.
    std::string manyEmpty = U32(65536);
    for (std::uint32_t i = 0; i < 65536; ++i)
        manyEmpty += U32(1) + U32(i) + U32(0) + U32(0) + U32(0);
    struct Case {
        const char* what;
        std::string source, patch;
        const char* namedFile;
    };
    const std::string good = Source({{1, 1, "abc"}});
    // Each damaged input must be refused with an Error naming the faulty file followed by a colon.
    // The cases are: two bytes hold no full count; 65537 entries exceed the limit; 20 bytes cannot
    // hold one entry; the data region is shortened; a 5-byte header trails the patch; 22 bytes
    // hold a header and only two of three data bytes; and a new key would make 65537 blocks,
    // although the replacing record before it still fits.
    const Case cases[] = {
        {"no count", "ab", "", "src"},
        {"more than 65536 blocks", U32(65537) + std::string(20 * 65537, '\0'), "", "src"},
        {"table cut short", good.substr(0, 20), "", "src"},
        {"data past the end", good.substr(0, good.size() - 2), "", "src"},
        {"patch header cut short", good, Patch({{1, 1, "x"}}) + "12345", "patch"},
        {"patch data cut short", good, Patch({{1, 1, "xyz"}}).substr(0, 22), "patch"},
        {"a 65537th block", manyEmpty, Patch({{1, 5, "replaces"}, {2, 0, "new"}}), "patch"},
    };
    for (const Case& k : cases) {
        Client c;
        // A previous output is put in place so it can be shown to survive a failed merge
        // unchanged.
        c.dir.Write("out", "old");
        try {
            Merge(c, k.source, k.patch);
            ADD_FAILURE() << k.what;
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.dir.Root() + k.namedFile + ":"), std::string::npos) << e.what();
        }
        EXPECT_EQ(c.dir.Read("out"), "old") << k.what;
        // No hidden file may remain in the directory after the failure.
        EXPECT_TRUE(c.HiddenFiles().empty()) << k.what;
    }
}

TEST(VerdataMerge, FullTableOf65536Blocks)
{
    // 65535 entries of file 1, in descending block order. The patch replaces two of them and adds
    // one new key, reaching exactly 65536 blocks, which is accepted.
    std::string source = U32(65535);
    for (std::uint32_t i = 0; i < 65535; ++i)
        source += U32(1) + U32(65535 - i) + U32(0) + U32(0) + U32(0);
    Client c;
    const std::string out = Merge(c, source, Patch({{1, 7, "r"}, {0, 0, "new"}, {1, 9, "r2"}}));
    EXPECT_EQ(At32(out, 0), 65536u);
    EXPECT_EQ(c.gauge.Maximum(), 65536);
}

TEST(VerdataMerge, TheBaseFileIsTheSourceWhenThereIsAPatch)
{
    Client c;  // no backup copy at all
    c.dir.Write("Patches/SET_Verdata.org", Source({{2, 2, "base"}}));
    c.dir.Write("Patches/SET_Verdata.pch", Patch({{1, 1, "p"}}));
    PatchRun run = c.Run("SET", "PSVerdata=T\r\n");
    // The merge reads Patches/SET_Verdata.org as its source and Patches/SET_Verdata.pch as its
    // patch, and writes verdata.mul in the game directory.
    RunVerdataPhase(run, true);
    EXPECT_EQ(Parse(c.dir.Read("verdata.mul")), (std::vector<Block>{{1, 1, "p"}, {2, 2, "base"}}));
    EXPECT_EQ(c.Lines(), (std::vector<std::string>{"Verdata_Checking", "Verdata_StartPatching"}));
    // The PSVerdata tag keeps its value T after the run.
    EXPECT_EQ(c.Tag("PSVerdata"), "T");
}

}  // namespace
}  // namespace ostv
