// check: a table of small broken sets, each with the finding it must give.
#include <gtest/gtest.h>

#include <sstream>

#include "MkpatchFixture.h"
#include "mkpatch/Check.h"
#include "mkpatch/CommandLine.h"

namespace ostv::mkpatch {
namespace {

// Encodes v as four bytes, lowest first, so U32(393215) gives the bytes FF FF 05 00; every record
// helper below is built from such fields.
std::string U32(std::uint32_t v)
{
    std::string s;
    // Each shift brings the next higher byte down, and the cast to char keeps only its low eight
    // bits.
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

// A statics or multi patch record.
std::string Rec(std::uint32_t offset, std::uint32_t length, std::uint32_t number)
{
    // A record is sixteen bytes: offset, length, a zero field and the entry number. This is why
    // sizes must be multiples of 16 and why record 1 starts at byte 16. The table uses offset
    // 0xFFFFFFFF for entries whose data is not counted, so the data-left-over case expects all 3
    // statics bytes to be left over.
    return U32(offset) + U32(length) + U32(0) + U32(number);
}
// A map record is the block number plus 196 filler bytes, 200 in all. So record 1 starts at byte
// 200, and a trailing "ab" is reported as 2 of 200 bytes.
std::string MapRec(std::uint32_t block) { return U32(block) + std::string(196, 'm'); }
std::string VerRec(std::uint32_t fileId, std::uint32_t blockId, const std::string& data)
{
    // A 20-byte header of file id, block id, a zero, the data length and another zero is followed
    // by the data. VerRec(1, 1, "abc") is 23 bytes, so cutting it to 22 leaves its data short, and
    // a record appended after it starts at byte 23.
    return U32(fileId) + U32(blockId) + U32(0) + U32(static_cast<std::uint32_t>(data.size())) + U32(0) + data;
}
// A verdata file of `count` empty blocks with keys (1, 0) to (1, count - 1).
std::string VerdataFile(std::uint32_t count)
{
    // The block count comes first, then one 20-byte entry per block with no data. The limit case
    // pairs 65536 such blocks with a patch that replaces key (1, 0) and adds (2, 0), giving 65537.
    std::string s = U32(count);
    for (std::uint32_t k = 0; k < count; ++k)
        s += U32(1) + U32(k) + U32(0) + U32(0) + U32(0);
    return s;
}

// Every case's ini text is appended to this section, so each set has a shard name and address, and
// only the case's own keys vary.
const std::string kHead = "[Custom]\r\nShardName=S\r\nIP=s.example,2593\r\n";

struct CheckCase {
    const char* name;
    std::string ini;  // after kHead
    std::vector<std::pair<std::string, std::string>> files;
    // The table expects 1 for every finding that begins with error and 0 for every finding that
    // begins with warning.
    int status;
    std::string finding;  // a part of one line of the output; empty: no findings
};

// Lets GoogleTest name a failing parameter by its case name instead of printing the whole struct
// with its file bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckTable : public ::testing::TestWithParam<CheckCase> {};

// Each case gets a fresh directory holding S.ini and its files, then runs the same check command a
// user would, so both the status and the printed text are tested.
TEST_P(CheckTable, FindsTheFault)
{
    const CheckCase& c = GetParam();
    test::TempDir dir;
    dir.Write("S.ini", kHead + c.ini);
    for (const auto& [name, bytes] : c.files)
        dir.Write(name, bytes);
    std::ostringstream out, err;
    // Both streams go into the failure message, so a wrong status also shows what check printed.
    EXPECT_EQ(RunCommandLine({"check", dir.Root(), "S"}, out, err), c.status) << out.str() << err.str();
    // An empty finding demands the exact no-findings line, so a case that expects a warning must
    // name it even when its status is 0.
    if (c.finding.empty())
        EXPECT_EQ(out.str(), "S: no findings\n");
    else
        EXPECT_NE(out.str().find(c.finding), std::string::npos) << out.str();
}

// Each pair turns a group on and gives it the tag t; the tag cases below show that a missing tag,
// 0 and -1 are each reported.
const std::string kMapOn = "PatchMap=1\r\nPSMap=t\r\n";
const std::string kStaticsOn = "PatchStatics=1\r\nPSStatic=t\r\n";
const std::string kVerdataOn = "PatchVerdata=1\r\nPSVerdata=t\r\n";

// In the clean set, map blocks 0 and 393215 are the ends of the range that the map-range case
// shows. The statics index lists entries 0, 5 and 393215 in rising order, and its two data records
// cover all five statics bytes with none left over. The verdata patch is named in lower case.
INSTANTIATE_TEST_SUITE_P(
    Sets, CheckTable,
    ::testing::Values(
        CheckCase{"clean", kMapOn + kStaticsOn + kVerdataOn,
                  {{"S_map0.pch", MapRec(0) + MapRec(393215)},
                   {"S_staidx0.pch", Rec(0, 3, 0) + Rec(0xFFFFFFFF, 0, 5) + Rec(3, 2, 393215)},
                   {"S_statics0.pch", "abcde"},
                   {"s_verdata.pch", VerRec(1, 2, "x") + VerRec(0, 9, "")}},
                  0, ""},
        CheckCase{"index size", kStaticsOn, {{"S_staidx0.pch", Rec(0, 1, 0) + "abc"}, {"S_statics0.pch", "a"}}, 1,
                  "error: S_staidx0.pch: its size, 19 bytes, is not a multiple of 16"},
        CheckCase{"order", kStaticsOn,
                  {{"S_staidx0.pch", Rec(0, 1, 7) + Rec(1, 1, 3)}, {"S_statics0.pch", "ab"}}, 1,
                  "S_staidx0.pch: record 1 (byte 16): entry 3 after entry 7: a launch ignores this record"},
        CheckCase{"duplicate", kStaticsOn,
                  {{"S_staidx0.pch", Rec(0, 1, 7) + Rec(1, 1, 7)}, {"S_statics0.pch", "ab"}}, 1,
                  "record 1 (byte 16): entry 7 again"},
        CheckCase{"multi range", "PatchMulti=1\r\nPSMulti=t\r\n",
                  {{"S_Multiidx.pch", Rec(0, 1, 8182)}, {"S_Multi.pch", "a"}}, 1,
                  "record 0 (byte 0): entry 8182 is out of range (0 to 8181)"},
        CheckCase{"data missing", kStaticsOn, {{"S_staidx0.pch", Rec(0, 4, 1)}, {"S_statics0.pch", "abc"}}, 1,
                  "record 0 (byte 0): the data of entry 1 reach past the end of S_statics0.pch"},
        CheckCase{"data left over", kStaticsOn,
                  {{"S_staidx0.pch", Rec(0xFFFFFFFF, 4, 1)}, {"S_statics0.pch", "abc"}}, 1,
                  "error: S_statics0.pch: 3 bytes are left over"},
        CheckCase{"map range", kMapOn, {{"S_map0.pch", MapRec(5) + MapRec(393216)}}, 1,
                  "S_map0.pch: record 1 (byte 200): block 393216 is out of range"},
        CheckCase{"map record cut short", kMapOn, {{"S_map0.pch", MapRec(5) + "ab"}}, 1,
                  "the last record is cut short (2 of 200 bytes)"},
        CheckCase{"map extra byte", kMapOn, {{"S_map0.pch", MapRec(5) + "a"}}, 0,
                  "warning: S_map0.pch: one byte after the last record"},
        CheckCase{"verdata cut short", kVerdataOn, {{"S_Verdata.pch", VerRec(1, 1, "abc").substr(0, 22)}}, 1,
                  "record 0 (byte 0): its 3 bytes of data reach past the end"},
        CheckCase{"verdata header cut short", kVerdataOn, {{"S_Verdata.pch", VerRec(1, 1, "abc") + "xy"}}, 1,
                  "record 1 (byte 23): the record header is cut short"},
        CheckCase{"verdata key twice", kVerdataOn, {{"S_Verdata.pch", VerRec(1, 1, "a") + VerRec(1, 1, "b")}}, 0,
                  "warning: S_Verdata.pch: record 1 (byte 21): block (1, 1) again (first in record 0)"},
        CheckCase{"verdata limit", kVerdataOn,
                  {{"S_Verdata.org", VerdataFile(65536)}, {"S_Verdata.pch", VerRec(1, 0, "a") + VerRec(2, 0, "b")}}, 1,
                  "S_Verdata.org and the patch hold 65537 blocks, more than the 65536"},
        CheckCase{"verdata base damaged", kVerdataOn, {{"S_Verdata.org", U32(3) + "short"}}, 1,
                  "error: S_Verdata.org: its block table is cut short"},
        CheckCase{"flag without files", kMapOn, {}, 1, "PatchMap is on, but the set has no map files"},
        CheckCase{"files without flag", "", {{"S_map0.pch", MapRec(1)}}, 1,
                  "PatchMap is off, so a launch ignores S_map0.pch"},
        CheckCase{"tag missing", "PatchMap=1\r\n", {{"S_map0.pch", MapRec(1)}}, 1, "PSMap is missing"},
        CheckCase{"tag zero", "PatchMap=1\r\nPSMap=0\r\n", {{"S_map0.pch", MapRec(1)}}, 1, "PSMap is \"0\""},
        CheckCase{"tag of a repair", "PatchMap=1\r\nPSMap=-1\r\n", {{"S_map0.pch", MapRec(1)}}, 1,
                  "PSMap is \"-1\", the tag a repair writes"},
        CheckCase{"flag no number", "PatchMap=yes\r\nPSMap=t\r\n", {{"S_map0.pch", MapRec(1)}}, 1,
                  "PatchMap=yes is no number: a launch reads it as off"},
        CheckCase{"tag without flag", "PSMap=t\r\n", {}, 0, "warning: S.ini: PSMap is \"t\" while PatchMap is off"},
        CheckCase{"one patch file", kStaticsOn, {{"S_staidx0.pch", Rec(0, 1, 1)}}, 1,
                  "without S_statics0.pch a launch changes none of the statics files"},
        CheckCase{"one base file", kStaticsOn, {{"S_staidx0.org", std::string(12, '\0')}}, 1,
                  "a launch needs all 2 base files of the statics group"},
        CheckCase{"base index short", kStaticsOn,
                  {{"S_staidx0.org", std::string(12, '\0')}, {"S_staidx0.pch", ""}, {"S_statics0.pch", ""}}, 1,
                  "error: S_staidx0.org: it is shorter than 4718592 bytes: a launch refuses it as damaged"},
        CheckCase{"stray file", kMapOn, {{"S_map0.pch", MapRec(1)}, {"S_Statics.pch", "x"}}, 0,
                  "warning: S_Statics.pch: no group has a file of this name"},
        // "abc" has the SHA-256 ba7816bf...
        CheckCase{"whole file", "[Files]\r\nhues.mul=S_hues.mul\r\nhues.mul.Size=3\r\nhues.mul.SHA256="
                  "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD\r\n", {{"S_hues.mul", "abc"}}, 0, ""},
        CheckCase{"whole file hash", "[Files]\r\nhues.mul=S_hues.mul\r\nhues.mul.SHA256=" + std::string(64, '0') + "\r\n",
                  {{"S_hues.mul", "abc"}}, 1, "error: S_hues.mul: has the SHA-256 ba7816bf"},
        CheckCase{"whole file size", "[Files]\r\nhues.mul=S_hues.mul\r\nhues.mul.Size=4\r\n", {{"S_hues.mul", "abc"}}, 1,
                  "error: S_hues.mul: has 3 bytes where hues.mul.Size announces 4"},
        CheckCase{"whole file missing", "[Files]\r\nhues.mul=S_hues.mul\r\n", {}, 1, "there is no S_hues.mul"},
        CheckCase{"whole file without hash", "[Files]\r\nhues.mul=S_hues.mul\r\n", {{"S_hues.mul", "abc"}}, 0,
                  "warning: S.ini: hues.mul.SHA256 is missing"},
        CheckCase{"whole file of a group", "[Files]\r\nmap0.mul=S_hues.mul\r\n", {{"S_hues.mul", "abc"}}, 1,
                  "line \"map0.mul=S_hues.mul\" is refused: it belongs to the map group"},
        CheckCase{"whole file path", "[Files]\r\n..\\ostv.ini=S_hues.mul\r\n", {{"S_hues.mul", "abc"}}, 1,
                  "is refused: a path, not a plain file name"},
        CheckCase{"whole file of another name", "[Files]\r\nhues.mul=hues.mul\r\n", {{"hues.mul", "abc"}}, 0,
                  "the file is not named S_..."}));

}  // namespace
}  // namespace ostv::mkpatch
