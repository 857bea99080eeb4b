/*
 * Tests the settings helpers built on IniFile: password scrambling and the check for bytes it
 * cannot store, the listing and opening of patch set files under Patches, the numbered profile
 * keys of [Clients], and the defaults of the connection bounds.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "settings/Settings.h"

namespace ostv {
namespace {

using test::TempDir;

TEST(Password, ScramblesEachByteThirteenUp)
{
    // Each byte goes up 13 modulo 256: 'a' (0x61) becomes 'n' (0x6E), 0xF3 + 13 = 0x100 wraps to
    // 0x00, and 0xFF + 13 = 0x10C becomes 0x0C.
    EXPECT_EQ(ScramblePassword("abc"), "nop");
    EXPECT_EQ(UnscramblePassword("nop"), "abc");
    EXPECT_EQ(ScramblePassword(""), "");
    EXPECT_EQ(ScramblePassword("\xF3\xFF"), std::string("\x00\x0C", 2)) << "wraps within 8 bits";
    std::string all;
    for (int c = 0; c < 256; ++c)
        all.push_back(static_cast<char>(c));
    EXPECT_EQ(UnscramblePassword(ScramblePassword(all)), all);
}

TEST(Password, NamesTheFirstByteTheSettingsFileCannotHold)
{
    // The result is the index of the first byte that scrambles to a NUL or a line feed: 0xF3 gives
    // 0x00 and 0xFD gives 0x0A. 0xF2, 0xF4, 0xFC and 0xFE give 0xFF, 0x01, 0x09 and 0x0B, and none
    // of these is flagged.
    EXPECT_EQ(FindUnstorablePasswordChar("secret"), std::nullopt);
    EXPECT_EQ(FindUnstorablePasswordChar("ab\xF3" "c"), 2u);  // scrambles to NUL
    EXPECT_EQ(FindUnstorablePasswordChar("\xFD"), 0u);        // scrambles to a line feed
    EXPECT_EQ(FindUnstorablePasswordChar("\xF2\xF4\xFC\xFE"), std::nullopt);
}

TEST(PatchSets, ListsIniFilesInUpperCaseOnly)
{
    TempDir dir;
    dir.Write("Patches/shard.ini", "");
    dir.Write("Patches/Other.INI", "");
    dir.Write("Patches/.hidden.ini", "");
    dir.Write("Patches/readme.txt", "");
    dir.Write("Patches/a_map0.pch", "");
    dir.Write("Patches/folder.ini/x", "");
    // Only files ending in .ini, in any case, count; the hidden file, the .txt, the .pch and the
    // folder are left out. Names come upper-cased without the extension, OTHER before SHARD.
    EXPECT_EQ(ListPatchSetNames(GameDirectory(dir.Root())), (std::vector<std::string>{"OTHER", "SHARD"}));

    dir.Write("Patches/shard.ini", "[Custom]\r\nShardname=Forest\r\n");
    EXPECT_EQ(OpenPatchSet(GameDirectory(dir.Root()), "SHARD").ReadString("Custom", "ShardName", ""), "Forest");
    EXPECT_EQ(OpenPatchSet(GameDirectory(dir.Root()), "MISSING").ReadBool("AutoUpdate", "AutoUpdate", false), false);
}

TEST(Profiles, TheListEndsAtTheFirstEmptyPatchSetKey)
{
    TempDir dir;
    dir.Write("ostv.ini",
              "[Clients]\r\nClient#0Patch=A\r\nClient#0Shard=One\r\nClient#0PW=nop\r\n"
              "Client#2Patch=C\r\nClient#2Shard=Three\r\n");
    IniFile ini(dir.Root() + "ostv.ini");
    // The password comes back as stored, still scrambled.
    auto profiles = ReadProfiles(ini);
    ASSERT_EQ(profiles.size(), 1u) << "index 1 is missing, so index 2 is ignored";
    EXPECT_EQ(profiles[0].shard, "One");
    EXPECT_EQ(profiles[0].password, "nop");

    ini.WriteString("Clients", "Client#1Patch", "");
    ini.WriteString("Clients", "Client#1Shard", "Two");
    EXPECT_EQ(ReadProfiles(ini).size(), 1u) << "an empty patch set key ends the list too";
}

TEST(Profiles, WritingRenumbersAndDropsRowsWithoutShardName)
{
    TempDir dir;
    dir.Write("ostv.ini", "[Custom]\r\nPSMap=1\r\n[Clients]\r\nClient#7Patch=stale\r\n");
    IniFile ini(dir.Root() + "ostv.ini");
    // Each row holds account, client, patch set, shard, address and password, in that order. The
    // second row has an empty shard name and is dropped, so the third becomes Client#1. The stale
    // Client#7Patch is gone and [Custom] stays. Each kept row gets all six keys, the empty ones
    // included.
    WriteProfiles(ini, {{"acc", "c:\\uo\\client.exe", "SHARD", "One", "h,1", "nop"},
                        {"", "", "<OSI>", "", "", ""},
                        {"b", "", "<OSI>", "Three", "", ""}});
    EXPECT_EQ(dir.Read("ostv.ini"),
              "[Custom]\r\nPSMap=1\r\n[Clients]\r\n"
              "Client#0Account=acc\r\nClient#0Client=c:\\uo\\client.exe\r\nClient#0Patch=SHARD\r\n"
              "Client#0Shard=One\r\nClient#0IP=h,1\r\nClient#0PW=nop\r\n"
              "Client#1Account=b\r\nClient#1Client=\r\nClient#1Patch=<OSI>\r\n"
              "Client#1Shard=Three\r\nClient#1IP=\r\nClient#1PW=\r\n");
}

}  // namespace
}  // namespace ostv

namespace {

// The update's bounds, edited by hand: a value below 1 (or none) reads as its default.
TEST(ConnectionSettings, TheUpdatesBoundsHaveDefaultsThatANonPositiveValueKeeps)
{
    // A null value means nothing is written, so no file exists. "0" and "-5" keep the defaults 60,
    // 1024 and 60, while "7" is taken for all three keys.
    struct Case {
        const char* value;
        std::int32_t stall, speed, infoLimit;
    } cases[] = {
        {nullptr, 60, 1024, 60},
        {"0", 60, 1024, 60},
        {"-5", 60, 1024, 60},
        {"7", 7, 7, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "none");
        ostv::test::TempDir dir;
        ostv::IniFile settings(dir.Root() + "ostv.ini");
        if (c.value)
            for (const char* key : {"StallSeconds", "MinimumSpeed", "InfoTimeLimit"})
                settings.WriteString("Connection", key, c.value);
        const ostv::ConnectionSettings read = ostv::ReadConnectionSettings(settings);
        EXPECT_EQ(read.stallSeconds, c.stall);
        EXPECT_EQ(read.minimumSpeed, c.speed);
        EXPECT_EQ(read.infoTimeLimit, c.infoLimit);
    }
}

}  // namespace
