/*
 * Tests IniFile, the reader and writer of settings files, through a fixture that writes given
 * bytes to a temporary directory and reads the result back. Reads find sections and keys in any
 * letter case, trim blanks and matched quotes, and cut values at 2047 characters. Each read goes
 * back to the file. Writes change only their key's line, append new keys and sections, and refuse
 * line breaks and NULs. On a failed write they raise an Error, and the file keeps its bytes with
 * no temporary left. On POSIX, forked children check other users, file permissions and a file size
 * limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "TestSupport.h"
#include "platform/Error.h"
#include "settings/IniFile.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace ostv {
namespace {

using test::TempDir;

TEST(IniInteger, FollowsTheSettingsRules)
{
    struct Case {
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Hexadecimal takes up to 32 bits and reads them as a signed value, so 0xFFFFFFFF is -1 while
    // 0x100000000 is refused. Decimal must fit in int32 itself, so 2147483648 and 4294967295 are
    // refused. A trailing character, a bare sign or prefix, or empty text gives nullopt.
    const Case cases[] = {
        {"8080", 8080}, {"-1", -1}, {"+7", 7}, {"0x1F90", 8080}, {"0X1f90", 8080}, {"$1F90", 8080},
        {"0xFFFFFFFF", -1}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, {"4294967295", std::nullopt}, {"0x100000000", std::nullopt},
        {"8080a", std::nullopt}, {"", std::nullopt}, {"0x", std::nullopt}, {"$", std::nullopt},
        {"-", std::nullopt}, {"yes", std::nullopt}, {"1 2", std::nullopt}, {"0xG", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseIniInteger(c.text), c.value) << '"' << c.text << '"';
}

class IniFileTest : public ::testing::Test {
protected:
    // Each call overwrites ostv.ini with the given bytes, so a test can start again with a fresh
    // file; Content reads the bytes back for byte-exact checks.
    IniFile File(const std::string& content)
    {
        dir.Write("ostv.ini", content);
        return IniFile(dir.Root() + "ostv.ini");
    }
    std::string Content() const { return dir.Read("ostv.ini"); }
    TempDir dir;
};

TEST_F(IniFileTest, ReadsByTheSettingsRules)
{
    // "Half" ends at its bare LF, so its unmatched opening quote stays in the value. "Eq" splits
    // at the first equals sign only.
    const IniFile ini = File(
        "; a comment\r\n"
        "[Custom]\r\n"
        "  PSMap =  \"tag one\"  \r\n"
        "Quoted='  inner  '\r\n"
        "Half=\"open\n"
        "Empty=\r\n"
        "Port=8080a\r\n"
        "Hex=$1f90\r\n"
        "Bool2=2\r\n"
        "BoolYes=yes\r\n"
        "Eq=a=b\r\n"
        "[clients]\r\n"
        "client#0patch=SHARD");
    struct Case {
        const char *section, *key, *def, *expected;
    };
    const Case cases[] = {
        {"Custom", "PSMap", "0", "tag one"},  {"CUSTOM", "psmap", "0", "tag one"},
        {"Custom", "Quoted", "", "  inner  "}, {"Custom", "Half", "", "\"open"},
        {"Custom", "Empty", "default", ""},   {"Custom", "Missing", "default", "default"},
        {"Nowhere", "PSMap", "0", "0"},       {"Custom", "Eq", "", "a=b"},
        {"Clients", "Client#0Patch", "", "SHARD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;

    // Integers go through ParseIniInteger, so "8080a" gives the default. An empty value also gives
    // the default, 5 here, not 0. ReadBool reads "2" as true and "yes" as false, and a missing key
    // gives its default.
    EXPECT_EQ(ini.ReadInteger("Custom", "Port", 0), 0);
    EXPECT_EQ(ini.ReadInteger("Custom", "Hex", 0), 8080);
    EXPECT_EQ(ini.ReadInteger("Custom", "Empty", 5), 5);
    EXPECT_TRUE(ini.ReadBool("Custom", "Bool2", false));
    EXPECT_FALSE(ini.ReadBool("Custom", "BoolYes", false));
    EXPECT_TRUE(ini.ReadBool("Custom", "RunClient", true));
}

TEST_F(IniFileTest, AValueIsCutAt2047Characters)
{
    const IniFile ini = File("[S]\r\nK=" + std::string(5000, 'v') + "\r\n");
    EXPECT_EQ(ini.ReadString("S", "K", "").size(), 2047u);
}

TEST_F(IniFileTest, AMissingFileReadsDefaultsAndIsCreatedByTheFirstWrite)
{
    // A missing file is no error for a read. The write creates the file with the section header
    // and the key, each ending in CR LF.
    IniFile ini(dir.Root() + "ostv.ini");
    EXPECT_EQ(ini.ReadString("Custom", "PSMap", "0"), "0");
    ini.WriteInteger("Custom", "PSMap", -1);
    EXPECT_EQ(Content(), "[Custom]\r\nPSMap=-1\r\n");
#ifndef _WIN32
    struct stat st {};
    ASSERT_EQ(::stat(dir.Path("ostv.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "it holds the account passwords";
#endif
}

TEST_F(IniFileTest, WritesChangeOneLineAndKeepTheRest)
{
    IniFile ini = File(
        "; keep me\r\n"
        "[Custom]\r\n"
        "Unknown=1\n"
        "PSMap = old ; not a comment\r\n"
        "\r\n"
        "[Connection]\r\n"
        "Proxy=host");
    // Names match in any case, but the replaced line keeps the name as spelled in the file, and
    // the whole old line goes, including the text after the semicolon. RunClient goes after the
    // last key of [Custom], before the blank line. "Proxy=host" gains a CR LF before Port is
    // added. [Clients] is new, so it opens at the end under the name as written.
    ini.WriteString("custom", "psmap", "new");
    ini.WriteBool("Custom", "RunClient", false);
    ini.WriteInteger("Connection", "Port", 8080);
    ini.WriteString("Clients", "Client#0Patch", "<OSI>");
    EXPECT_EQ(Content(),
              "; keep me\r\n"
              "[Custom]\r\n"
              "Unknown=1\n"
              "PSMap=new\r\n"  // the name as it stands in the file
              "RunClient=0\r\n"
              "\r\n"
              "[Connection]\r\n"
              "Proxy=host\r\n"
              "Port=8080\r\n"
              "[Clients]\r\n"
              "Client#0Patch=<OSI>\r\n");
}

TEST_F(IniFileTest, EraseSectionRemovesItsHeaderAndKeysWherever)
{
    IniFile ini = File("[Clients]\r\nClient#0Patch=A\r\n[Custom]\r\nPSMap=1\r\n[CLIENTS]\r\nClient#2Patch=C\r\n");
    // Both [Clients] and [CLIENTS] go with their keys, while [Custom] between them stays. Erasing
    // an absent section leaves the bytes as they were.
    ini.EraseSection("clients");
    EXPECT_EQ(Content(), "[Custom]\r\nPSMap=1\r\n");
    ini.EraseSection("Nowhere");
    EXPECT_EQ(Content(), "[Custom]\r\nPSMap=1\r\n");
}

TEST_F(IniFileTest, EntriesListASectionAsReadsFindItAndEraseKeyRemovesEveryLineOfAKey)
{
    IniFile ini = File("[Files]\r\n; note\r\nhues.mul=A\r\nHUES.MUL=B\r\n art.uop = \"C\" \r\nnoequals\r\n"
                       "[Custom]\r\nFile.hues.mul=1\r\nKeep=2\r\n[custom]\r\nfile.HUES.mul=3\r\n");
    using Entries = std::vector<std::pair<std::string, std::string>>;
    // Entries lists the key lines of the first [Files] only. The comment, the line without an
    // equals sign and HUES.MUL, a second spelling of hues.mul, are left out. " art.uop = \"C\" "
    // is trimmed and unquoted as a read would do it.
    EXPECT_EQ(ini.Entries("files"), (Entries{{"hues.mul", "A"}, {"art.uop", "C"}}));
    EXPECT_TRUE(ini.Entries("Nowhere").empty());
    // EraseKey removes the key's line in both [Custom] and [custom] and leaves both headers. An
    // absent key changes nothing.
    ini.EraseKey("Custom", "FILE.hues.mul");
    EXPECT_EQ(Content(), "[Files]\r\n; note\r\nhues.mul=A\r\nHUES.MUL=B\r\n art.uop = \"C\" \r\nnoequals\r\n"
                         "[Custom]\r\nKeep=2\r\n[custom]\r\n");
    ini.EraseKey("Custom", "Absent");
    EXPECT_EQ(ini.Entries("Custom"), (Entries{{"Keep", "2"}}));
}

TEST_F(IniFileTest, DamagedFilesAreReadAndWrittenWithoutHarm)
{
    // The file starts with control bytes and a section name holding a NUL, followed by a 3 MiB
    // line.
    std::string junk = "\x01\xff\xfe[bin\0ary]\n";
    junk.append(3 << 20, 'x');  // a line of megabytes
    junk += "\n[Custom]\r\nPSMap=first\r\nPSMap=second\r\nNul=ab";
    junk.push_back('\0');
    junk += "cd\r\n[Custom]\r\nPSMulti=shadowed\r\n[Tail]\r\nLast=no break";
    IniFile ini = File(junk);

    // The first of two PSMap lines counts, the NUL cuts Nul to "ab", the second [Custom] is never
    // searched, and Tail's last line counts without a break.
    EXPECT_EQ(ini.ReadString("Custom", "PSMap", ""), "first");
    EXPECT_EQ(ini.ReadString("Custom", "Nul", ""), "ab");
    EXPECT_EQ(ini.ReadString("Custom", "PSMulti", "0"), "0") << "only the first section of a name counts";
    EXPECT_EQ(ini.ReadString("Tail", "Last", ""), "no break");

    ini.WriteString("Custom", "PSMap", "new");
    ini.WriteString("Tail", "Added", "1");
    std::string expected = junk;
    // Only the first PSMap line changes; 13 is the length of "PSMap=first\r\n". Tail's last line
    // has no break, so the write adds CR LF before Added=1. Every other byte, NULs and the long
    // line included, stays.
    expected.replace(expected.find("PSMap=first\r\n"), 13, "PSMap=new\r\n");
    expected += "\r\nAdded=1\r\n";
    EXPECT_EQ(Content(), expected);
}

TEST_F(IniFileTest, ARefusedWriteRaisesUnableToWriteAndChangesNothing)
{
    // A directory where the file should be: the rename fails even for root.
    std::filesystem::create_directory(dir.Path("ostv.ini"));
    IniFile ini(dir.Root() + "ostv.ini");
    try {
        ini.WriteString("Custom", "PSMap", "1");
        FAIL() << "the write was accepted";
    } catch (const Error& e) {
        // The message names the full path of the file.
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.Root() + "ostv.ini");
    }
    // ostv.ini is a directory, so "deeper" below it does not exist and this write fails as well.
    IniFile nested(dir.Root() + "ostv.ini/deeper/ostv.ini");
    EXPECT_THROW(nested.WriteString("Custom", "PSMap", "1"), Error);
    // Afterwards the temporary directory holds only the ostv.ini directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 1) << "no temporary left behind";
}

// Lines end at CR LF, LF or a lone CR, and names and values count up to a NUL: what the
// Windows profile functions read (measured under Wine, see WinIniCompatTest).
TEST_F(IniFileTest, LoneCarriageReturnsEndLinesAndNulEndsNamesAndValues)
{
    const std::string nul(1, '\0');
    struct Case {
        const char* what;
        std::string file;
        const char* key;
        const char* expected;
    };
    // B belongs to [D], so it reads the default. A CR inside quotes ends the line and leaves an
    // unmatched quote in the value. A NUL before the bracket keeps the line from being a section
    // header.
    const Case cases[] = {
        {"lone CRs only", "[C]\rA=1\rB=2\r", "B", "2"},
        {"a lone CR inside CR LF lines", "[C]\r\nA=1\rB=2\r\n", "A", "1"},
        {"... and the key behind it", "[C]\r\nA=1\rB=2\r\n", "B", "2"},
        {"a lone CR before a section", "[C]\r\nA=1\r[D]\r\nB=2\r\n", "B", "<default>"},
        {"a CR inside quotes", "[C]\r\nA=\"a\rb\"\r\n", "A", "\"a"},
        {"a NUL ends the value", "[C]\r\nA=ab" + nul + "cd\r\nB=2\r\n", "A", "ab"},
        {"... but not the line", "[C]\r\nA=ab" + nul + "cd\r\nB=2\r\n", "B", "2"},
        {"blanks before the NUL stay", "[C]\r\nA=ab " + nul + "cd\r\n", "A", "ab "},
        {"quotes count after the cut", "[C]\r\nA=\"ab\"" + nul + "cd\r\n", "A", "ab"},
        {"a NUL inside quotes keeps the first", "[C]\r\nA=\"ab" + nul + "cd\"\r\n", "A", "\"ab"},
        {"a NUL ends the key name", "[C]\r\nA" + nul + "X=1\r\n", "A", "1"},
        {"an = after the NUL still splits", "[C]\r\nA" + nul + "=1\r\n", "A", "1"},
        {"a NUL ends the section name", "[C" + nul + "X]\r\nA=1\r\n", "A", "1"},
        {"a NUL before the bracket", nul + "[C]\r\nA=1\r\n", "A", "<default>"},
    };
    for (const Case& c : cases) {
        const IniFile ini = File(c.file);
        EXPECT_EQ(ini.ReadString("C", c.key, "<default>"), c.expected) << c.what;
    }
    // A key is replaced with its line break, whichever it is.
    IniFile ini = File("[C]\rA=1\rB=2\r");
    ini.WriteString("C", "A", "9");
    // The rewritten A line ends in CR LF while B keeps its lone CR. The new key goes after B, also
    // with CR LF.
    EXPECT_EQ(Content(), "[C]\rA=9\r\nB=2\r");
    ini.WriteString("C", "New", "x");
    EXPECT_EQ(Content(), "[C]\rA=9\r\nB=2\rNew=x\r\n");
}

TEST_F(IniFileTest, LineBreaksAndNulAreRefusedInEveryNameAndValue)
{
    const std::string start = "[Custom]\r\nPSMap=1\r\n[Clients]\r\nClient#0Patch=A\r\n";
    IniFile ini = File(start);
    const std::string nul(1, '\0');
    struct Case {
        std::string section, key, value;
    };
    // A value such as "E\r\n[X" would end the line and start a section [X] in the file. Every case
    // gets the same message, and the file stays byte for byte as it was.
    const Case cases[] = {
        {"Custom", "PSMap", "E\r\n[X"}, {"Custom", "PSMap", "a\rb"}, {"Custom", "PSMap", "a\nb"},
        {"Custom", "PSMap", "a" + nul}, {"Custom", "PS\nMap", "1"},   {"Custom", "PSMap" + nul, "1"},
        {"Cus\rtom", "PSMap", "1"},      {"New\r\n", "Key", "1"},    {"Clients", "Client#1Patch", "\n"},
    };
    for (const Case& c : cases) {
        try {
            ini.WriteString(c.section, c.key, c.value);
            ADD_FAILURE() << "written: " << c.key << "=" << c.value;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + ini.Path() +
                                                 ": a name or value holds a line break or a NUL character");
        }
    }
    EXPECT_EQ(Content(), start);
    EXPECT_EQ(ini.ReadString("Custom", "PSMap", ""), "1");
}

TEST_F(IniFileTest, AnEditByHandIsSeenAtTheNextRead)
{
    IniFile ini = File("[Custom]\r\nPSMap=1\r\n");
    EXPECT_EQ(ini.ReadString("Custom", "PSMap", ""), "1");
    dir.Write("ostv.ini", "[Custom]\r\nPSMap=22\r\n");
    // Nothing is kept between calls, so the edit made by hand shows at once.
    EXPECT_EQ(ini.ReadString("Custom", "PSMap", ""), "22");
    ini.WriteString("Custom", "PSMulti", "3");
    EXPECT_EQ(ini.ReadString("Custom", "PSMulti", ""), "3");
    std::filesystem::remove(dir.Path("ostv.ini"));
    // Once the file is removed, reads fall back to defaults without an error.
    EXPECT_EQ(ini.ReadString("Custom", "PSMap", "gone"), "gone");
}

#ifndef _WIN32
// Runs `body` in a child process as a user that does not own the test's files (nobody, when
// the tests run as root); the child's exit code comes back, 0 meaning every check held.
int AsOtherUser(const std::function<int()>& body)
{
    // The identity change happens in a forked child, so the test process keeps its own user.
    const pid_t child = ::fork();
    if (child == 0) {
        // Exit code 100 means root could not change identity, so the test fails instead of running
        // the checks as root. _exit leaves without running the child's copy of the test
        // framework's teardown.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(100);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that did not exit normally, for example one killed by a signal, gives 200.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

// The code of the first check that failed, 0 when the call threw `expected`.
template <typename Call>
int ThrowsExactly(Call call, const std::string& expected, int code)
{
    // Any other Error message, or no throw at all, gives `code`. Exceptions of other types are not
    // caught here.
    try {
        call();
    } catch (const Error& e) {
        return std::string(e.what()) == expected ? 0 : code;
    }
    return code;
}

TEST_F(IniFileTest, AFileThatCannotBeReadIsAnErrorAndStaysAsItWas)
{
    const std::string start = "[Clients]\r\nClient#0PW=secret\r\n";
    // Mode 0200 gives only the owner a write bit, so the other user can neither read nor write.
    // Both calls must throw "Cannot open file" rather than fall back to defaults as a missing file
    // does.
    IniFile ini = File(start);
    ::chmod(dir.Root().c_str(), 0777);
    ::chmod(dir.Path("ostv.ini").c_str(), 0200);  // another user's, writable by its owner only
    const std::string path = ini.Path();
    EXPECT_EQ(AsOtherUser([&] {
                  IniFile other(path);
                  if (int r = ThrowsExactly([&] { other.ReadString("Custom", "PSMap", "0"); }, "Cannot open file " + path, 1))
                      return r;
                  return ThrowsExactly([&] { other.WriteString("Custom", "PSMap", "x"); }, "Cannot open file " + path, 2);
              }),
              0);
    ::chmod(dir.Path("ostv.ini").c_str(), 0600);
    EXPECT_EQ(Content(), start);
}

TEST_F(IniFileTest, AFileThatMayNotBeWrittenIsAnErrorAndStaysAsItWas)
{
    const std::string start = "[Custom]\r\nPSMap=1\r\n";
    IniFile ini = File(start);
    ::chmod(dir.Path("ostv.ini").c_str(), 0444);
    const std::string path = ini.Path();
    EXPECT_EQ(ThrowsExactly([&] { ini.WriteString("Custom", "PSMap", "2"); }, "Unable to write to " + path, 1), 0)
        << "read-only";
    EXPECT_EQ(ThrowsExactly([&] { ini.EraseSection("Custom"); }, "Unable to write to " + path, 1), 0);
    EXPECT_EQ(ini.ReadString("Custom", "PSMap", ""), "1");

    // Readable by all, writable by its owner only, in a directory that others may write.
    ::chmod(dir.Path("ostv.ini").c_str(), 0644);
    ::chmod(dir.Root().c_str(), 0777);
    // The other user can read the value, but its write must be refused even though the directory
    // is writable by all.
    EXPECT_EQ(AsOtherUser([&] {
                  IniFile other(path);
                  if (other.ReadString("Custom", "PSMap", "") != "1")
                      return 1;
                  return ThrowsExactly([&] { other.WriteString("Custom", "PSMap", "2"); }, "Unable to write to " + path, 2);
              }),
              0);
    EXPECT_EQ(Content(), start);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 1) << "no temporary left behind";
}

// A disk that fills during the write: the file keeps its old bytes, and the error says so.
TEST_F(IniFileTest, AFullDiskLeavesTheFileAsItWas)
{
    std::string start = "[Clients]\r\n";
    // Two hundred lines make the file long enough that half its size falls mid-way through it.
    for (int n = 0; n < 200; ++n)
        start += "Client#" + std::to_string(n) + "Patch=SHARD\r\n";
    IniFile ini = File(start);
    const std::string path = ini.Path();
    // The limits are 0, 1, half of start and all of start. The new content adds a [Custom]
    // section, so it is longer than start and every limit stops the write.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{1}, rlim_t{start.size() / 2}, rlim_t{start.size()}}) {
        // The file size limit is set only in a forked child, so the parent can still write freely.
        const pid_t child = ::fork();
        if (child == 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
            const rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            ::_exit(ThrowsExactly([&] { ini.WriteString("Custom", "PSMap", "new"); }, "Unable to write to " + path, 1));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "limit " << limit;
        // The parent reads the file after each child and finds start unchanged.
        EXPECT_EQ(Content(), start) << "limit " << limit;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 1) << "no temporary left behind";
}
#endif

TEST_F(IniFileTest, NamesAreFoundWithoutRegardToCaseOnDisk)
{
    dir.Write("Patches/SHARD.INI", "[custom]\r\nshardname=Forest\r\n");
    // A lower-case name with a backslash separator finds Patches/SHARD.INI. [custom] and shardname
    // match as well, and the write appends IP to that file instead of creating another.
    IniFile ini(dir.Root() + "Patches\\shard.ini");
    EXPECT_EQ(ini.ReadString("Custom", "ShardName", ""), "Forest");
    ini.WriteString("Custom", "IP", "h,1");
    EXPECT_EQ(dir.Read("Patches/SHARD.INI"), "[custom]\r\nshardname=Forest\r\nIP=h,1\r\n");
    const std::filesystem::directory_iterator listing(dir.Path("Patches"));
    ASSERT_EQ(std::distance(listing, {}), 1);
    EXPECT_EQ(std::filesystem::directory_iterator(dir.Path("Patches"))->path().filename(), "SHARD.INI")
        << "the file keeps its name";
}

}  // namespace
}  // namespace ostv
