/*
 * Tests the map patcher, which copies a source of fixed-size blocks and replaces those named by
 * patch records, each a 4-byte block number followed by 196 bytes. A record past the last block,
 * repeated, or behind its predecessor ends the patch. Damaged input must name the file and leave
 * the old output. The messages and gauge follow the parts, and one run goes through the map phase
 * at full size.
 */
#include <gtest/gtest.h>

#include "PatchFixture.h"
#include "patch/MapPatcher.h"
#include "platform/Error.h"

namespace ostv {
namespace {

using test::Bytes;
using test::Client;
using test::U32;

constexpr std::size_t kBlock = 196;

std::string Block(unsigned seed) { return Bytes(kBlock, seed); }

std::string Map(std::uint32_t blocks, unsigned seed)
{
    std::string m;
    for (std::uint32_t b = 0; b < blocks; ++b)
        m += Block(seed + b);
    return m;
}

// Each record is the block number as four bytes followed by one block, 200 bytes in all.
std::string Records(const std::vector<std::pair<std::uint32_t, unsigned>>& records)
{
    std::string p;
    for (const auto& [block, seed] : records)
        p += U32(block) + Block(seed);
    return p;
}

// Builds the expected output by overwriting whole blocks at block number times 196 bytes.
std::string WithBlocks(std::string map, const std::vector<std::pair<std::uint32_t, unsigned>>& blocks)
{
    for (const auto& [block, seed] : blocks)
        map.replace(std::size_t{block} * kBlock, kBlock, Block(seed));
    return map;
}

TEST(MapPatch, EdgeCases)
{
    // Slices of 4096 blocks inside parts of 5000: part and slice edges both get crossed.
    const MapGeometry g{5000, 4};
    // 20000 blocks is exactly four parts of 5000, which the gauge maximum below also shows.
    const std::string source = Map(20000, 1);
    struct Case {
        const char* what;
        std::string patch;
        std::string expected;
    };
    // A lone trailing byte is ignored, while the damaged cases below show that a partial record of
    // two or more bytes is an error.
    const Case cases[] = {
        {"no records", "", source},
        {"edges of parts and slices, and the last block",
         Records({{0, 900}, {4095, 901}, {4096, 902}, {4999, 903}, {5000, 904}, {19999, 905}}),
         WithBlocks(source, {{0, 900}, {4095, 901}, {4096, 902}, {4999, 903}, {5000, 904}, {19999, 905}})},
        {"a record past the end and all after it", Records({{7, 900}, {20000, 901}, {20001, 902}}),
         WithBlocks(source, {{7, 900}})},
        {"two records for one block: the first wins and ends the patch", Records({{7, 900}, {7, 901}, {9, 902}}),
         WithBlocks(source, {{7, 900}})},
        {"a record behind ends the patch", Records({{9, 900}, {8, 901}, {12, 902}}), WithBlocks(source, {{9, 900}})},
        {"one byte after the last record is ignored", Records({{3, 900}, {11000, 901}}) + "x",
         WithBlocks(source, {{3, 900}, {11000, 901}})},
        {"a single byte is no record", "x", source},
    };
    for (const Case& k : cases) {
        Client c;
        // The trailing text makes the source longer than four parts; the output must still stop at
        // 20000 blocks.
        c.dir.Write("src", source + "longer source: only the parts are carried");
        c.dir.Write("patch", k.patch);
        PatchMap(g, c.dir.Root() + "src", c.dir.Root() + "patch", c.dir.Root() + "out", c.progress);
        EXPECT_TRUE(c.Big("out") == k.expected) << k.what;
        EXPECT_EQ(c.gauge.Maximum(), 20000);
        EXPECT_EQ(c.gauge.Position(), 20000);
    }
}

TEST(MapPatch, MessagesCountThePartsOnOneLine)
{
    Client c;
    c.dir.Write("src", Map(8, 1));
    c.dir.Write("patch", "");
    // Geometry {2, 4} gives four parts of two blocks over the eight-block source.
    PatchMap({2, 4}, c.dir.Root() + "src", c.dir.Root() + "patch", c.dir.Root() + "out", c.progress);
    EXPECT_EQ(c.Lines(), (std::vector<std::string>{"Map_AllocatingMemory", "Map_StartPatching",
                                                   "Map_PatchingMapPart14Map_PatchingMapPart2"}));
    // The part line is rewritten once per part, so the view shows only the last text as a line
    // while replaced records each of the four.
    EXPECT_EQ(c.view.replaced, (std::vector<std::string>{
                                   "Map_PatchingMapPart11Map_PatchingMapPart2", "Map_PatchingMapPart12Map_PatchingMapPart2",
                                   "Map_PatchingMapPart13Map_PatchingMapPart2", "Map_PatchingMapPart14Map_PatchingMapPart2"}));
}

TEST(MapPatch, DamagedInputsNameTheFileAndWriteNothing)
{
    struct Case {
        const char* what;
        std::string source, patch;
        const char* namedFile;
    };
    // Seven blocks fall one short of four parts of two; 202 and 199 bytes of patch leave a partial
    // 200-byte record.
    const Case cases[] = {
        {"source shorter than four parts", Map(7, 1), "", "src"},
        {"partial record", Map(8, 1), Records({{1, 2}}) + "ab", "patch"},
        {"partial record only", Map(8, 1), std::string(199, 'p'), "patch"},
    };
    for (const Case& k : cases) {
        Client c;
        c.dir.Write("src", k.source);
        c.dir.Write("patch", k.patch);
        c.dir.Write("out", "old");
        try {
            PatchMap({2, 4}, c.dir.Root() + "src", c.dir.Root() + "patch", c.dir.Root() + "out", c.progress);
            ADD_FAILURE() << k.what;
        } catch (const Error& e) {
            // The message must hold the file's full path followed by a colon.
            EXPECT_NE(std::string(e.what()).find(c.dir.Root() + k.namedFile + ":"), std::string::npos) << e.what();
        }
        EXPECT_EQ(c.dir.Read("out"), "old") << k.what;
        EXPECT_TRUE(c.HiddenFiles().empty()) << k.what;
    }
}

// The one full-size map: the real geometry from the phase, its last block and the gauge.
TEST(MapPatch, FullSizeMapThroughThePhase)
{
    Client c;
    const std::uint32_t blocks = 393216;
    {
        std::string map(std::size_t{blocks} * kBlock, '\0');
        for (std::uint32_t b = 0; b < blocks; ++b)
            map[std::size_t{b} * kBlock] = static_cast<char>(b);
        c.dir.Write("Patches/Backup/map0.mul", map);
    }
    // The records straddle 98304, one quarter of 393216, hit the last block, and add one past the
    // end that must be ignored.
    c.dir.Write("Patches/SET_map0.pch", Records({{98303, 1}, {98304, 2}, {393215, 3}, {393216, 4}}));
    PatchRun run = c.Run("SET", "PSMap=T\r\n");
    RunMapPhase(run, true);
    const std::string out = c.Big("map0.mul");
    ASSERT_EQ(out.size(), std::size_t{blocks} * kBlock);
    EXPECT_TRUE(out.substr(98303 * kBlock, 2 * kBlock) == Block(1) + Block(2));
    EXPECT_TRUE(out.substr(393215 * kBlock) == Block(3));
    // Block 98302 keeps its own marker, so the copy around the patched pair is intact.
    EXPECT_EQ(out[98302 * kBlock], static_cast<char>(98302));
    EXPECT_EQ(c.Tag("PSMap"), "T");
    EXPECT_EQ(c.gauge.Maximum(), 393216);
    EXPECT_EQ(c.gauge.Position(), 393216);
    // At most one redraw for the range and one per percent.
    EXPECT_LE(c.view.gauge.size(), 101u);
}

}  // namespace
}  // namespace ostv
