// Our INI code against the Windows profile functions, which are the judge of the format:
// the same writes give the same bytes, and hand-written files read the same. Where the two
// part ways on purpose, the table of differences says so, with what each side reads.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "settings/IniFile.h"

namespace ostv {
namespace {

using test::TempDir;

constexpr const char* kDefault = "<default>";
constexpr int kDefaultInt = 4242;

std::string WindowsRead(const std::string& path, const char* section, const char* key)
{
    // The 2048-byte buffer that gives the 2047-character cap.
    char buffer[2048];
    const DWORD n = ::GetPrivateProfileStringA(section, key, kDefault, buffer, sizeof buffer, path.c_str());
    return std::string(buffer, n);
}

int WindowsReadInt(const std::string& path, const char* section, const char* key)
{
    return static_cast<int>(::GetPrivateProfileIntA(section, key, kDefaultInt, path.c_str()));
}

// One write, done through both sides. A null value erases the section.
struct Write {
    const char* section;
    const char* key;
    const char* value;
};

void Apply(IniFile& ours, const std::string& theirs, const Write& w)
{
    if (w.key) {
        ours.WriteString(w.section, w.key, w.value);
        ASSERT_TRUE(::WritePrivateProfileStringA(w.section, w.key, w.value, theirs.c_str())) << w.section << "/" << w.key;
    } else {
        ours.EraseSection(w.section);
        ASSERT_TRUE(::WritePrivateProfileStringA(w.section, nullptr, nullptr, theirs.c_str())) << w.section;
    }
}

struct WriteCase {
    const char* what;
    std::string start;  // the file before the writes; empty: no file
    std::vector<Write> writes;
};

TEST(WinIniCompat, TheSameWritesGiveTheSameBytes)
{
    const std::vector<WriteCase> cases = {
        {"a new file, as the configuration dialog and the patch engine write it",
         "",
         {{"Clients", "Client#0Account", "alice"},
          {"Clients", "Client#0Client", "C:\\UO\\client.exe"},
          {"Clients", "Client#0Patch", "<OSI>"},
          {"Clients", "Client#0Shard", "Home"},
          {"Clients", "Client#0IP", "login.example.org,2593"},
          {"Clients", "Client#0PW", "\xC1\x9F\x01 x"},
          {"Custom", "PSStatic", "0"},
          {"Connection", "Port", ""},
          {"Custom", "PSMap", "-1"}}},
        {"a value replaced where it stands, under the name it already has",
         "[Custom]\r\nPSStatic=0\r\nPSMap=0\r\n[Connection]\r\nProxy=p\r\n",
         {{"custom", "psstatic", "shard-2"}, {"CUSTOM", "PSMAP", ""}, {"Connection", "Proxy", "q"}}},
        {"new keys at the end of their section, new sections at the end of the file",
         "; hand-made\r\n[Custom]\r\nUOCDPath=D:\\\r\n[Connection]\r\nUseProxy=1\r\n",
         {{"Custom", "PSVerdata", "v1"}, {"Clients", "Client#0Patch", "SHARD"}, {"Connection", "Port", "8080"}}},
        {"erasing a section with its keys, then writing it anew",
         "[Clients]\r\nClient#0Patch=A\r\nClient#1Patch=B\r\n[Custom]\r\nPSMap=1\r\n",
         {{"clients", nullptr, nullptr}, {"Clients", "Client#0Patch", "B"}, {"Custom", "PSMap", "0"}}},
        {"values with quotes, equals signs and 8-bit bytes are written as given",
         "",
         {{"Clients", "Client#0Shard", "\"Sch\xF6n\""}, {"Clients", "Client#0PW", "a=b;c"}}},
        {"a last line without a line break",
         "[Custom]\r\nPSMap=1",
         {{"Custom", "PSMulti", "2"}}},
        {"comments and unknown lines stay where they are",
         ";top\r\n[Custom]\r\n;inside\r\nOwnKey=own\r\n[Other]\r\nx=1\r\n",
         {{"Custom", "PSMap", "3"}, {"Other", "x", "2"}}},
    };

    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (!c.start.empty()) {
            dir.Write("ours.ini", c.start);
            dir.Write("theirs.ini", c.start);
        }
        IniFile ours(dir.Root() + "ours.ini");
        const std::string theirs = dir.Root() + "theirs.ini";
        for (const Write& w : c.writes)
            Apply(ours, theirs, w);
        EXPECT_EQ(dir.Read("ours.ini"), dir.Read("theirs.ini"));
    }
}

// Wine's profile functions write the whole file anew in their own form, and drop the blanks
// before a value they write; Windows itself, and we, keep every line that the write does not
// touch as it was and write a value as given. Both read the same afterwards.
TEST(WinIniCompat, UntouchedLinesAreKeptWhereWineNormalisesThem)
{
    struct Case {
        const char* what;
        std::string start;
        std::string ours;  // after writing [Custom] PSMap=9, or `value` when given
        std::string wine;
        const char* value = "9";
    };
    const std::vector<Case> cases = {
        {"blanks before a written value", "[Custom]\r\nPSMap=1\r\n", "[Custom]\r\nPSMap= 9 \r\n",
         "[Custom]\r\nPSMap=9 \r\n", " 9 "},
        {"blank lines between sections", "[Custom]\r\nPSMap=1\r\n\r\n[Other]\r\nx=1\r\n",
         "[Custom]\r\nPSMap=9\r\n\r\n[Other]\r\nx=1\r\n", "[Custom]\r\nPSMap=9\r\n[Other]\r\nx=1\r\n"},
        {"blanks around the equals sign", "[Other]\r\n  x = 1 \r\n[Custom]\r\nPSMap=1\r\n",
         "[Other]\r\n  x = 1 \r\n[Custom]\r\nPSMap=9\r\n", "[Other]\r\nx=1\r\n[Custom]\r\nPSMap=9\r\n"},
        {"lines ended by a line feed alone", "[Other]\nx=1\n[Custom]\nPSMap=1\n",
         "[Other]\nx=1\n[Custom]\nPSMap=9\r\n", "[Other]\r\nx=1\r\n[Custom]\r\nPSMap=9\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Write("ours.ini", c.start);
        dir.Write("theirs.ini", c.start);
        IniFile ours(dir.Root() + "ours.ini");
        Apply(ours, dir.Root() + "theirs.ini", {"Custom", "PSMap", c.value});
        EXPECT_EQ(dir.Read("ours.ini"), c.ours);
        EXPECT_EQ(dir.Read("theirs.ini"), c.wine);
        EXPECT_EQ(ours.ReadString("Custom", "PSMap", kDefault), WindowsRead(dir.Root() + "ours.ini", "Custom", "PSMap"));
        EXPECT_EQ(ours.ReadString("Custom", "PSMap", kDefault), WindowsRead(dir.Root() + "theirs.ini", "Custom", "PSMap"));
    }
}

// A probe reads one key of a hand-written file both ways; both must read the same text.
struct Probe {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
};

TEST(WinIniCompat, HandWrittenFilesReadTheSame)
{
    const std::string longValue(3000, 'v');
    const std::string nul(1, '\0');
    const std::vector<Probe> probes = {
        {"names in other letter cases", "[cUsToM]\r\npsmap=12\r\n", "Custom", "PSMap"},
        {"blanks around name and value", "[ Custom ]\r\n  PSMap  =  7  \r\n", "Custom", "PSMap"},
        {"tabs around the value", "[Custom]\r\nPSMap=\t7\t\r\n", "Custom", "PSMap"},
        {"double quotes", "[Custom]\r\nUOCDPath=\" D:\\uo \"\r\n", "Custom", "UOCDPath"},
        {"single quotes", "[Custom]\r\nUOCDPath=' D:\\uo '\r\n", "Custom", "UOCDPath"},
        {"quotes that do not match", "[Custom]\r\nUOCDPath=\"D:\\uo'\r\n", "Custom", "UOCDPath"},
        {"one quote alone", "[Custom]\r\nUOCDPath=\"\r\n", "Custom", "UOCDPath"},
        {"quotes inside", "[Custom]\r\nUOCDPath=a \"b\" c\r\n", "Custom", "UOCDPath"},
        {"two pairs of quotes lose one", "[Custom]\r\nUOCDPath=\"\"x\"\"\r\n", "Custom", "UOCDPath"},
        {"an empty value is empty, not the default", "[Connection]\r\nProxy=\r\n", "Connection", "Proxy"},
        {"a value of blanks is empty", "[Connection]\r\nProxy=   \r\n", "Connection", "Proxy"},
        {"the first equals sign splits", "[Clients]\r\nClient#0IP=a=b,1\r\n", "Clients", "Client#0IP"},
        {"a missing key", "[Custom]\r\nPSMap=1\r\n", "Custom", "PSMulti"},
        {"a missing section", "[Custom]\r\nPSMap=1\r\n", "Connection", "Port"},
        {"a key of another section", "[Custom]\r\nPSMap=1\r\n[Connection]\r\n", "Connection", "PSMap"},
        {"keys before the first section", "PSMap=1\r\n[Custom]\r\n", "Custom", "PSMap"},
        {"the first of two keys", "[Custom]\r\nPSMap=1\r\nPSMap=2\r\n", "Custom", "PSMap"},
        {"the first of two sections", "[Custom]\r\nPSMap=1\r\n[custom]\r\nPSMap=2\r\n", "Custom", "PSMap"},
        {"a comment line is no key", "[Custom]\r\n;PSMap=1\r\n", "Custom", "PSMap"},
        {"8-bit bytes pass unchanged", "[Clients]\r\nClient#0Shard=Sch\xF6n \x80\r\n", "Clients", "Client#0Shard"},
        {"lines ended by a line feed alone", "[Custom]\nPSMap=5\nPSMulti=6\n", "Custom", "PSMulti"},
        {"no line break at the end", "[Custom]\r\nPSMap=5", "Custom", "PSMap"},
        {"a long value is cut at 2047 characters", "[Custom]\r\nUOCDPath=" + longValue + "\r\n", "Custom", "UOCDPath"},
        // A lone CR ends a line, wherever it stands.
        {"lone CRs only", "[Custom]\rPSMap=1\rPSMulti=2\r", "Custom", "PSMulti"},
        {"a lone CR inside CR LF lines", "[Custom]\r\nPSMap=1\rPSMulti=2\r\n", "Custom", "PSMap"},
        {"the key behind a lone CR", "[Custom]\r\nPSMap=1\rPSMulti=2\r\n", "Custom", "PSMulti"},
        {"a section behind a lone CR", "[Other]\r\nx=1\r[Custom]\r\nPSMap=2\r\n", "Custom", "PSMap"},
        {"a lone CR inside quotes", "[Custom]\r\nUOCDPath=\"a\rb\"\r\n", "Custom", "UOCDPath"},
        {"CR CR LF", "[Custom]\r\r\nPSMap=1\r\r\n", "Custom", "PSMap"},
        // A NUL ends a name or a value, not the line or the file.
        {"a NUL in a value", "[Custom]\r\nPSMap=ab" + nul + "cd\r\nPSMulti=2\r\n", "Custom", "PSMap"},
        {"the key after a NUL", "[Custom]\r\nPSMap=ab" + nul + "cd\r\nPSMulti=2\r\n", "Custom", "PSMulti"},
        {"a line of a NUL", "[Custom]\r\nPSMap=1\r\n" + nul + "\r\nPSMulti=2\r\n", "Custom", "PSMulti"},
        {"blanks before a NUL", "[Custom]\r\nPSMap=ab " + nul + "cd\r\n", "Custom", "PSMap"},
        {"quotes before a NUL", "[Custom]\r\nPSMap=\"ab\"" + nul + "cd\r\n", "Custom", "PSMap"},
        {"a NUL inside quotes", "[Custom]\r\nPSMap=\"ab" + nul + "cd\"\r\n", "Custom", "PSMap"},
        {"a NUL in a key name", "[Custom]\r\nPSMap" + nul + "X=1\r\n", "Custom", "PSMap"},
        {"an equals sign after a NUL", "[Custom]\r\nPSMap" + nul + "=1\r\n", "Custom", "PSMap"},
        {"a blank and a NUL in a key name", "[Custom]\r\nPSMap " + nul + "X=1\r\n", "Custom", "PSMap"},
        {"a NUL in a section name", "[Custom" + nul + "X]\r\nPSMap=1\r\n", "Custom", "PSMap"},
        {"a NUL before the bracket", nul + "[Custom]\r\nPSMap=1\r\n", "Custom", "PSMap"},
    };

    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        TempDir dir;
        dir.Write("ostv.ini", p.file);
        const std::string path = dir.Root() + "ostv.ini";
        EXPECT_EQ(IniFile(path).ReadString(p.section, p.key, kDefault), WindowsRead(path, p.section, p.key));
    }
}

// Integers: our rule (the whole text in decimal, or hexadecimal after "0x", "0X" or "$", else
// the default) against GetPrivateProfileIntA, which reads leading decimal digits and gives 0
// for a text that starts with none. The rule holds; the Windows column records where the
// function parts from it.
TEST(WinIniCompat, NumbersFollowOurRuleWhereGetPrivateProfileIntDiffers)
{
    struct Case {
        const char* value;
        int ours;
        int windows;
    };
    const Case cases[] = {
        {"8080", 8080, 8080},
        {"-12", -12, -12},
        {"+5", 5, 5},
        {" 12 ", 12, 12},
        {"\"80\"", 80, 80},
        {"0x1F90", 8080, 8080},
        {"0X1f90", 8080, 0},
        {"$1F90", 8080, 0},
        {"0x", kDefaultInt, 0},
        {"8080a", kDefaultInt, 8080},
        {"1.5", kDefaultInt, 1},
        {"abc", kDefaultInt, 0},
        {"", kDefaultInt, kDefaultInt},
        {"2147483648", kDefaultInt, -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Port=") + c.value);
        TempDir dir;
        dir.Write("ostv.ini", std::string("[Connection]\r\nPort=") + c.value + "\r\n");
        const std::string path = dir.Root() + "ostv.ini";
        EXPECT_EQ(IniFile(path).ReadInteger("Connection", "Port", kDefaultInt), c.ours);
        EXPECT_EQ(WindowsReadInt(path, "Connection", "Port"), c.windows) << "GetPrivateProfileIntA";
    }
}

}  // namespace
}  // namespace ostv
