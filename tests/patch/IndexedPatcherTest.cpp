/*
 * Tests the indexed merge, which builds an output index and data file from a source pair and a
 * patch pair. Helpers write a source index of 12-byte entries (offset, length, extra) and a patch
 * index of 16-byte records that add the entry number. ExpectOutput checks that the result holds
 * the expected entries packed in order from offset 0. The cases cover records that end the patch
 * or are ignored, emptied entries, large blocks, damaged inputs that must name the bad file and
 * keep the old output, and the statics and multi phases at their real entry counts.
 */
#include <gtest/gtest.h>

#include <optional>

#include "PatchFixture.h"
#include "patch/IndexedPatcher.h"
#include "platform/Error.h"

namespace ostv {
namespace {

using test::At32;
using test::Bytes;
using test::Client;
using test::U32;

// An offset of all ones marks an entry with no data, in source, patch and output alike.
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// One entry as the merge sees it: its data, or none with the length and extra it carries.
struct Entry {
    std::optional<std::string> data;
    std::uint32_t extra = 0;
    // The length field an entry without data carries; the merge must pass it through unchanged, as
    // Empty(77, 4) shows.
    std::uint32_t emptyLength = 0;
};

Entry Data(std::string d, std::uint32_t extra = 0) { return {std::move(d), extra, 0}; }
Entry Empty(std::uint32_t length = 0, std::uint32_t extra = 0) { return {std::nullopt, extra, length}; }

// The source laid out backwards with a gap before each block, which the merge must compact,
// or packed in entry order as client files usually are.
void WriteSource(Client& c, const std::vector<Entry>& entries, bool packed = false)
{
    // Unpacked, the data starts with four filler bytes and entries go in last to first, each
    // followed by three more; for "a0" then "c22" the second lands at 4 and the first at 10, while
    // packed they land at 0 and 2.
    std::string data = packed ? "" : "junk";
    std::vector<std::uint32_t> offsets(entries.size(), kNone);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const std::size_t i = packed ? k : entries.size() - 1 - k;
        if (entries[i].data) {
            offsets[i] = static_cast<std::uint32_t>(data.size());
            data += *entries[i].data + (packed ? "" : "gap");
        }
    }
    std::string index;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        // Entries without data keep offset kNone and take emptyLength as their length field.
        index += U32(offsets[i]) + U32(e.data ? static_cast<std::uint32_t>(e.data->size()) : e.emptyLength) +
                 U32(e.extra);
    }
    c.dir.Write("src.idx", index);
    c.dir.Write("src.mul", data);
}

struct Record {
    std::uint32_t number;
    Entry entry;
};

void WritePatch(Client& c, const std::vector<Record>& records)
{
    std::string index, data;
    for (const Record& r : records) {
        const Entry& e = r.entry;
        // Every record with data gets the same offset 12345, so the expected outputs hold only if
        // the merge takes each record's bytes in turn from patch.mul rather than at that offset;
        // records without data add no bytes.
        index += U32(e.data ? 12345 : kNone) + U32(e.data ? static_cast<std::uint32_t>(e.data->size()) : e.emptyLength) +
                 U32(e.extra) + U32(r.number);
        if (e.data)
            data += *e.data;
    }
    c.dir.Write("patch.idx", index);
    c.dir.Write("patch.mul", data);
}

IndexedFiles Files(const Client& c)
{
    const std::string& r = c.dir.Root();
    // The six paths go in the order the IndexedFiles initializer takes them: source, patch, then
    // output, index before data each time.
    return {r + "src.idx", r + "src.mul", r + "patch.idx", r + "patch.mul", r + "out.idx", r + "out.mul"};
}

// The output must hold exactly these entries, packed in order from offset 0.
void ExpectOutput(const Client& c, const std::vector<Entry>& expected, const std::string& what)
{
    const std::string index = c.dir.Read("out.idx");
    const std::string data = c.dir.Read("out.mul");
    // Asserting the size first stops the loop from reading past a short index.
    ASSERT_EQ(index.size(), expected.size() * 12) << what;
    std::string packed;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Entry& e = expected[i];
        const std::size_t at = i * 12;
        if (e.data) {
            // Each entry with data must start where the previous data ended, so the output has no
            // gaps and follows entry order.
            EXPECT_EQ(At32(index, at), packed.size()) << what << " entry " << i;
            EXPECT_EQ(At32(index, at + 4), e.data->size()) << what << " entry " << i;
            packed += *e.data;
        } else {
            EXPECT_EQ(At32(index, at), kNone) << what << " entry " << i;
            EXPECT_EQ(At32(index, at + 4), e.emptyLength) << what << " entry " << i;
        }
        EXPECT_EQ(At32(index, at + 8), e.extra) << what << " entry " << i;
    }
    EXPECT_EQ(data, packed) << what;
}

TEST(IndexedMerge, EdgeCases)
{
    // The count 6 matches the six source entries and the gauge's maximum below, and the two
    // strings are the lines the merge must print.
    const IndexedFormat format{6, "Alloc", "Start"};
    const std::string big = Bytes(28000, 1);
    const std::string longer = Bytes(150000, 2);
    struct Case {
        const char* what;
        std::vector<Entry> source;
        std::vector<Record> patch;
        std::vector<Entry> expected;
    };
    // The source mixes an empty entry whose length field is all ones with a zero-length entry that
    // has data, so both kinds of empty must be carried through.
    const std::vector<Entry> src = {Data("a0", 1), Empty(0xFFFFFFFF, 2), Data("c22", 3), Data("", 4), Data("e4444", 5),
                                    Data("f5", 6)};
    // In the emptying case patch.mul holds only "BE", so entry 4 gets "E" only if the record for
    // entry 2 takes no bytes.
    const Case cases[] = {
        {"no records: compacted in entry order", src, {}, src},
        {"first and last entry",
         src,
         {{0, Data("NEW0", 9)}, {5, Data("NEW5", 8)}},
         {Data("NEW0", 9), src[1], src[2], src[3], src[4], Data("NEW5", 8)}},
        {"record past the end and every one after it ignored",
         src,
         {{2, Data("X", 1)}, {6, Data("Y")}, {7, Data("Z")}},
         {src[0], src[1], Data("X", 1), src[3], src[4], src[5]}},
        {"an emptying record takes no patch data",
         src,
         {{1, Data("B", 3)}, {2, Empty(77, 4)}, {4, Data("E", 5)}},
         {src[0], Data("B", 3), Empty(77, 4), src[3], Data("E", 5), src[5]}},
        {"empty record of length 0", src, {{0, Data("", 2)}}, {Data("", 2), src[1], src[2], src[3], src[4], src[5]}},
        {"a second record for the same entry ends the patch",
         src,
         {{2, Data("first")}, {2, Data("second")}, {4, Data("later")}},
         {src[0], src[1], Data("first"), src[3], src[4], src[5]}},
        {"a record behind the one before ends the patch",
         src,
         {{3, Data("D")}, {1, Data("back")}, {5, Data("later")}},
         {src[0], src[1], src[2], Data("D"), src[4], src[5]}},
        {"blocks of 28000 bytes and longer, from source and patch",
         {Data(big), Data(longer), Empty(), Data("x"), Empty(), Empty()},
         {{3, Data(longer)}, {4, Data(big)}},
         {Data(big), Data(longer), Empty(), Data(longer), Data(big), Empty()}},
    };
    for (const Case& k : cases) {
      // Each case runs against both source layouts, so the result may not depend on where the
      // source blocks lie.
      for (const bool packed : {false, true}) {
        Client c;
        WriteSource(c, k.source, packed);
        WritePatch(c, k.patch);
        MergeIndexed(format, Files(c), c.progress);
        ExpectOutput(c, k.expected, std::string(k.what) + (packed ? " (packed source)" : ""));
        EXPECT_EQ(c.Lines(), (std::vector<std::string>{"Alloc", "Start"})) << k.what;
        // The gauge reaches the entry count even when a record ends the patch early.
        EXPECT_EQ(c.gauge.Maximum(), 6);
        EXPECT_EQ(c.gauge.Position(), 6);
      }
    }
}

TEST(IndexedMerge, DamagedInputsNameTheFileAndWriteNothing)
{
    const IndexedFormat format{3, {}, "Start"};
    struct Case {
        const char* what;
        std::string srcIndex, srcData, patchIndex, patchData;
        const char* namedFile;
    };
    // Three entries: two bytes at 0, one without data, and one byte at 2, which fit a three-byte
    // data file exactly; with "ab" the last entry reaches one byte past the end.
    const std::string good = U32(0) + U32(2) + U32(0) + U32(kNone) + U32(0) + U32(0) + U32(2) + U32(1) + U32(0);
    // The first case cuts the index to 35 bytes, one short of three entries; the last declares
    // four bytes for entry 1 but supplies three.
    const Case cases[] = {
        {"index source short", good.substr(0, 35), "abc", "", "", "src.idx"},
        {"entry past the data's end", good, "ab", "", "", "src.idx"},
        {"entry with an offset past the end", U32(99) + U32(1) + U32(0) + good.substr(12), "abc", "", "", "src.idx"},
        {"patch index not in records of 16", good, "abc", std::string(17, '\0'), "", "patch.idx"},
        {"patch data cut short", good, "abc", U32(0) + U32(4) + U32(0) + U32(1), "abc", "patch.mul"},
    };
    for (const Case& k : cases) {
        Client c;
        c.dir.Write("src.idx", k.srcIndex);
        c.dir.Write("src.mul", k.srcData);
        c.dir.Write("patch.idx", k.patchIndex);
        c.dir.Write("patch.mul", k.patchData);
        // The old output files must survive every failure, and no hidden file may be left behind.
        c.dir.Write("out.idx", "old");
        c.dir.Write("out.mul", "old");
        try {
            MergeIndexed(format, Files(c), c.progress);
            ADD_FAILURE() << k.what;
        } catch (const Error& e) {
            // The message must name the damaged file by its full path.
            EXPECT_NE(std::string(e.what()).find(c.dir.Root() + k.namedFile), std::string::npos) << e.what();
        }
        EXPECT_EQ(c.dir.Read("out.idx"), "old") << k.what;
        EXPECT_EQ(c.dir.Read("out.mul"), "old") << k.what;
        EXPECT_TRUE(c.HiddenFiles().empty()) << k.what;
    }
}

TEST(IndexedMerge, MissingInputIsCannotOpen)
{
    Client c;
    WriteSource(c, {Empty(), Empty()});
    try {
        MergeIndexed({2, {}, "Start"}, Files(c), c.progress);
        ADD_FAILURE();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + c.dir.Root() + "patch.idx");
    }
    // No output file is created when an input cannot be opened.
    EXPECT_FALSE(c.dir.Exists("out.idx"));
    EXPECT_FALSE(c.dir.Exists("out.mul"));
}

// The real sizes, through the phases: the last block and the first past the end.
TEST(IndexedMerge, StaticsAndMultiAtTheirRealSizes)
{
    struct Case {
        std::uint32_t count;
        std::function<void(PatchRun&, bool)> phase;
        const char *index, *data, *backupIndex, *backupData, *patchIndex, *patchData, *key;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {393216, RunStaticsPhase, "staidx0.mul", "statics0.mul", "Patches/Backup/staidx0.mul",
         "Patches/Backup/statics0.mul", "Patches/SET_staidx0.pch", "Patches/SET_statics0.pch", "PSStatic",
         {"Statics_Checking", "Statics_AllocatingMemory", "Statics_StartPatching"}},
        {8182, RunMultiPhase, "multi.idx", "multi.mul", "Patches/Backup/multi.idx", "Patches/Backup/multi.mul",
         "Patches/SET_Multiidx.pch", "Patches/SET_Multi.pch", "PSMulti", {"Multi_Checking", "Multi_StartPatching"}},
    };
    for (const Case& k : cases) {
        Client c;
        const std::string first = Bytes(96000, 3);
        // Entry 0 holds 96000 bytes and every other entry is empty, so the source is one block
        // plus an index of count entries.
        std::string index = U32(0) + U32(96000) + U32(1);
        for (std::uint32_t i = 1; i < k.count; ++i)
            index += U32(kNone) + U32(0) + U32(0);
        c.dir.Write(k.backupIndex, index);
        c.dir.Write(k.backupData, first);
        const std::uint32_t last = k.count - 1;
        // Two patch records: three bytes with extra 2 for the last entry, then one byte for entry
        // count, one past the end, which must be ignored, so of "endX" only "end" is written.
        c.dir.Write(k.patchIndex, U32(0) + U32(3) + U32(2) + U32(last) + U32(0) + U32(1) + U32(0) + U32(k.count));
        c.dir.Write(k.patchData, "endX");
        // The run's custom line gives the key the value T, which the phase must record as the
        // group's tag.
        PatchRun run = c.Run("SET", std::string(k.key) + "=T\r\n");
        k.phase(run, true);
        const std::string out = c.Big(k.index);
        ASSERT_EQ(out.size(), std::size_t{k.count} * 12);
        EXPECT_EQ(out.substr(0, 12), U32(0) + U32(96000) + U32(1)) << "an entry of 96000 bytes is carried over";
        // The last entry's data follows the carried block at offset 96000.
        EXPECT_EQ(out.substr(std::size_t{last} * 12), U32(96000) + U32(3) + U32(2));
        EXPECT_EQ(c.dir.Read(k.data), first + "end");
        EXPECT_EQ(c.Lines(), k.lines);
        EXPECT_EQ(c.Tag(k.key), "T");
        EXPECT_EQ(c.gauge.Maximum(), static_cast<int>(k.count));
        EXPECT_EQ(c.gauge.Position(), static_cast<int>(k.count));
        EXPECT_LE(c.view.gauge.size(), 101u) << "one redraw for the range and one per percent";
    }
}

}  // namespace
}  // namespace ostv
