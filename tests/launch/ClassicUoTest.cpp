// ClassicUO's recognition, its password form, its settings and override files.
#include <gtest/gtest.h>

#include <filesystem>

#include "ClassicUoPasswordForm.h"
#include "TestSupport.h"
#include "launch/ClassicUo.h"
#include "platform/Error.h"
#include "platform/Json.h"
#include "platform/ProgramStart.h"
#include "platform/Windows1252.h"

namespace ostv {
namespace {

namespace fs = std::filesystem;

// A ClassicUO file name in any letter case, bare or with the suffixes shown, counts even when the
// file is missing. So does any program beside a settings.json that parses as JSON and has
// ultimaonlinedirectory. A trailing .bak, a settings file that is not JSON, or one without that
// key does not count.
TEST(ClassicUoTest, RecognisedByNameOrBySettingsBesideIt)
{
    test::TempDir dir;
    dir.Write("a/CLASSICUO.EXE", "MZ");
    dir.Write("b/classicuo.bin.x86_64", "");
    dir.Write("fork/OtherUO", "");
    dir.Write("fork/settings.json", R"({"ultimaonlinedirectory": "/games/uo", "plugins": []})");
    dir.Write("notjson/OtherUO", "");
    dir.Write("notjson/settings.json", "ultimaonlinedirectory=/games/uo");
    dir.Write("other/Tool", "");
    dir.Write("other/settings.json", R"({"theme": "dark"})");
    dir.Write("game/uo.exe", "MZ");
    dir.Write("game/settings.json", R"({"clientversion": "7.0.15.1"})");
    struct Case {
        const char* program;
        bool classicUo;
    };
    const Case cases[] = {
        {"a/CLASSICUO.EXE", true},
        {"b/classicuo.bin.x86_64", true},
        {"missing/ClassicUO", true},  // a missing program stays a ClassicUO profile
        {"x/ClassicUO.bin.osx", true},
        {"fork/OtherUO", true},
        {"notjson/OtherUO", false},
        {"other/Tool", false},
        {"game/uo.exe", false},
        {"a/ClassicUO.exe.bak", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        EXPECT_EQ(IsClassicUoProgram(dir.Root() + c.program), c.classicUo);
    }
}

// Passwords in ASCII with a machine name take the "1-" XOR form; otherwise they take the
// "volatile:" Base64 form. An empty password stays empty.
TEST(ClassicUoTest, PasswordFormsDecodeToThePassword)
{
    EXPECT_EQ(ClassicUoPassword("", "HOST"), "");
    // "a" ^ "H" = 0x29, "b" ^ "O" = 0x2D, "c" ^ "H" = 0x2B (the name starts over).
    EXPECT_EQ(ClassicUoPassword("abc", "HO"), "1-292D2B");
    // "HOSTHOSTHOST" equals the machine name repeated, so every pair encodes as 00 and decoding
    // must wrap the key three times.
    for (const std::string password : {"abc", "P@ss w0rd!", "HOSTHOSTHOST"}) {
        SCOPED_TRACE(password);
        const std::string stored = ClassicUoPassword(password, "HOST");
        EXPECT_EQ(test::DecodeXorForm(stored, "HOST"), password);
    }
    // Beyond ASCII (here "é" in Windows-1252), or without a machine name: Base64 of UTF-8.
    EXPECT_EQ(ClassicUoPassword("caf\xE9", "HOST"), "volatile:Y2Fmw6k=");
    EXPECT_EQ(ClassicUoPassword("ab", ""), "volatile:YWI=");
}

TEST(ClassicUoTest, ServerAddressSplitsAtTheLastCommaIntoHostAndPort)
{
    struct Case {
        const char* address;
        const char* host;
        int port;  // -1: none
    };
    // Splits at the last comma and trims blanks. When the part after the comma is not a number
    // that fits a port, as with abc or 70000, the whole text becomes the host with no port.
    const Case cases[] = {
        {"play.example,2593", "play.example", 2593},
        {" 10.0.0.1 , 7775 ", "10.0.0.1", 7775},
        {"play.example", "play.example", -1},
        {"play.example,abc", "play.example,abc", -1},
        {"play.example,70000", "play.example,70000", -1},
        {"", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const ServerAddress a = SplitServerAddress(c.address);
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port ? static_cast<int>(*a.port) : -1, c.port);
    }
}

// The login must be merged into the player's settings.json: username as UTF-8 from Windows-1252,
// ip, a numeric port replacing the player's string "2594", the encoded password and the game
// directory. All other keys and their order must stay.
TEST(ClassicUoTest, SettingsKeepThePlayersOtherKeys)
{
    const std::string player = R"({"username": "old", "plugins": ["./Razor/Razor.dll"], "clientversion": "7.0.15.1",
        "port": "2594", "window_size": {"X": 1024, "Y": 768}, "password": "old", "lang": "DEU"})";
    const ClassicUoLogin login{"shard.example,2593", "h\xE9ro", "abc", GameDirectory("/games/uo/"), "HOST"};
    const JsonValue v = ParseJson(ClassicUoSettingsText(player, login));
    EXPECT_EQ(v.Find("username")->text, "h\xC3\xA9ro");
    EXPECT_EQ(v.Find("ip")->text, "shard.example");
    EXPECT_EQ(v.Find("port")->kind, JsonValue::Kind::Number);
    EXPECT_EQ(v.Find("port")->text, "2593");
    EXPECT_EQ(v.Find("password")->text, ClassicUoPassword("abc", "HOST"));
#ifndef _WIN32
    EXPECT_EQ(v.Find("ultimaonlinedirectory")->text, "/games/uo");
#endif
    EXPECT_EQ(v.Find("plugins")->items.at(0).text, "./Razor/Razor.dll");
    EXPECT_EQ(v.Find("window_size")->Find("X")->text, "1024");
    EXPECT_EQ(v.Find("lang")->text, "DEU");
    EXPECT_EQ(v.members.front().first, "username");  // the player's order stays

    // Without a settings.json of the player's, only ours; a settings file that is not an
    // object is refused rather than replaced.
    EXPECT_EQ(ParseJson(ClassicUoSettingsText(std::nullopt, login)).members.size(), 5u);
    EXPECT_THROW(ClassicUoSettingsText(std::string("[1, 2]"), login), JsonError);
    EXPECT_THROW(ClassicUoSettingsText(std::string("{\"a\": }"), login), JsonError);
}

// OverrideFileText writes a comment line first, then one name=path line per file, the name in
// lower case and the path normalised. A path containing '=' is refused with an Error.
TEST(ClassicUoTest, OverrideLinesNameEachFileInLowerCase)
{
    test::TempDir dir;
    const std::string text = OverrideFileText({{"Multi.mul", dir.Root() + "Patches/Shards/A/multi.mul"}});
    EXPECT_NE(text.find("\nmulti.mul=" + fs::path(dir.Root() + "Patches/Shards/A/multi.mul").lexically_normal().string() + "\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text[0], ';');
    EXPECT_THROW(OverrideFileText({{"map0.mul", dir.Root() + "a=b/map0.mul"}}), Error);
}

// WritePrivateFileIfChanged returns true only when it writes, and leaves the write time alone when
// the content is unchanged. Off Windows it also narrows the mode to owner read and write.
TEST(ClassicUoTest, PrivateFileIsWrittenOnlyWhenItChanges)
{
    test::TempDir dir;
    const std::string path = dir.Root() + "settings.json";
    EXPECT_TRUE(WritePrivateFileIfChanged(path, "one"));
    const auto written = fs::last_write_time(dir.Path("settings.json"));
    EXPECT_FALSE(WritePrivateFileIfChanged(path, "one"));
    EXPECT_EQ(fs::last_write_time(dir.Path("settings.json")), written);
#ifndef _WIN32
    EXPECT_EQ(fs::status(dir.Path("settings.json")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    // A copy with wider permissions is narrowed even when its content stays.
    fs::permissions(dir.Path("settings.json"), fs::perms::all);
    EXPECT_FALSE(WritePrivateFileIfChanged(path, "one"));
    EXPECT_EQ(fs::status(dir.Path("settings.json")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
#endif
    EXPECT_TRUE(WritePrivateFileIfChanged(path, "two"));
    EXPECT_EQ(dir.Read("settings.json"), "two");
}

#ifndef _WIN32
// StartProgram returns a message naming the program and the system's reason, here a script without
// execute permission. A missing working directory gets a message of its own.
TEST(ClassicUoTest, AStartThatCannotHappenSaysWhy)
{
    test::TempDir dir;
    dir.Write("ClassicUO", "#!/bin/sh\n");  // not executable
    const std::string problem = StartProgram(dir.Root() + "ClassicUO", {"-settings", "x"}, dir.Root());
    EXPECT_NE(problem.find("cannot run " + dir.Root() + "ClassicUO: Permission denied"), std::string::npos) << problem;
    EXPECT_NE(StartProgram(dir.Root() + "ClassicUO", {}, dir.Root() + "missing").find("cannot enter the directory"),
              std::string::npos);
}
#endif

}  // namespace
}  // namespace ostv
