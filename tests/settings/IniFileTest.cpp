#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/Error.h"
#include "settings/IniFile.h"

#ifndef _WIN32
#include <sys/stat.h>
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
    ini.EraseSection("clients");
    EXPECT_EQ(Content(), "[Custom]\r\nPSMap=1\r\n");
    ini.EraseSection("Nowhere");
    EXPECT_EQ(Content(), "[Custom]\r\nPSMap=1\r\n");
}

TEST_F(IniFileTest, DamagedFilesAreReadAndWrittenWithoutHarm)
{
    std::string junk = "\x01\xff\xfe[bin\0ary]\n";
    junk.append(3 << 20, 'x');  // a line of megabytes
    junk += "\n[Custom]\r\nPSMap=first\r\nPSMap=second\r\nNul=ab";
    junk.push_back('\0');
    junk += "cd\r\n[Custom]\r\nPSMulti=shadowed\r\n[Tail]\r\nLast=no break";
    IniFile ini = File(junk);

    EXPECT_EQ(ini.ReadString("Custom", "PSMap", ""), "first");
    EXPECT_EQ(ini.ReadString("Custom", "Nul", ""), "ab");
    EXPECT_EQ(ini.ReadString("Custom", "PSMulti", "0"), "0") << "only the first section of a name counts";
    EXPECT_EQ(ini.ReadString("Tail", "Last", ""), "no break");

    ini.WriteString("Custom", "PSMap", "new");
    ini.WriteString("Tail", "Added", "1");
    std::string expected = junk;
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
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.Root() + "ostv.ini");
    }
    IniFile nested(dir.Root() + "ostv.ini/deeper/ostv.ini");
    EXPECT_THROW(nested.WriteString("Custom", "PSMap", "1"), Error);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Root()), {}), 1) << "no temporary left behind";
}

TEST_F(IniFileTest, NamesAreFoundWithoutRegardToCaseOnDisk)
{
    dir.Write("Patches/SHARD.INI", "[custom]\r\nshardname=Forest\r\n");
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
