// A patch set's whole files ([Files]) through the real launch sequence on a full-size client:
// installed with their originals saved, taken out again by "<OSI>", checked by SHA-256, and
// hostile lines refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

#include "Synth.h"
#include "TestSupport.h"
#include "launch/Launch.h"
#include "update/Digest.h"

namespace ostv {
namespace {

namespace fs = std::filesystem;

// Fills n bytes from synth::Random with the given seed. The fixture asks for 3145728 (3 << 20),
// 3145745 and 5242880 (5 << 20) bytes, so the original hues, the set's hues and the set's art
// differ at least in size, and an equality check tells which one lies in the game directory.
std::string Bytes(std::size_t n, unsigned seed)
{
    std::string s(n, '\0');
    synth::Random(seed).Fill(s.data(), s.size());
    return s;
}

// True when any line holds part as a substring, so an expectation can match a fragment such as
// "has the SHA-256" inside a longer message; an empty list gives false.
bool Contains(const std::vector<std::string>& lines, const std::string& part)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

class CustomFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.Write("uo.exe", "not a real program");
        dir.Write("login.cfg", "LoginServer=old\r\n");
        dir.Write("uo.cfg", "AcctID=old\r\n");
        fs::create_directories(dir.Path("Patches/Backup"));
        // Both profiles share account and client; only Patch and Shard differ, so a test switches
        // between the set and "<OSI>" by the profile number alone. RunClient=0 keeps every launch
        // from starting uo.exe, which is only a text file.
        dir.Write("ostv.ini", "[Clients]\r\nClient#0Account=a\r\nClient#0Client=uo.exe\r\nClient#0Patch=SHARD\r\n"
                              "Client#0Shard=Shard\r\nClient#0IP=\r\nClient#0PW=\r\nClient#1Account=a\r\n"
                              "Client#1Client=uo.exe\r\nClient#1Patch=<OSI>\r\nClient#1Shard=Home\r\nClient#1IP=\r\n"
                              "Client#1PW=\r\n[Custom]\r\nRunClient=0\r\n");
        // The game has its own hues.mul but no artLegacyMUL.uop: the set's hues replaces a file
        // that must be saved, while its art is added where nothing existed.
        dir.Write("hues.mul", originalHues);
        dir.Write("Patches/SHARD_hues.mul", setHues);
        dir.Write("Patches/SHARD_art.uop", setArt);
    }

    // SHARD.ini: the set's [Custom] keys (groups included when asked) and [Files].
    void WriteSet(const std::string& files, bool withGroups = false)
    {
        // With groups, synth::WritePatchSet writes SHARD.ini first and its text is read back as
        // the [Custom] part; the final Write must come after both, since it replaces the file with
        // that text followed by [Files].
        std::string custom = "[Custom]\r\nShardName=Shard\r\n";
        if (withGroups) {
            synth::WritePatchSet(dir.Root(), "SHARD", 7);
            custom = dir.Read("Patches/SHARD.ini");
        }
        dir.Write("Patches/SHARD.ini", custom + "[Files]\r\n" + files);
    }

    std::string GoodFiles() const
    {
        // hues.mul carries a SHA-256 and a Size matching setHues (Size=3145745); artLegacyMUL.uop
        // has neither key.
        return "hues.mul=SHARD_hues.mul\r\nhues.mul.SHA256=" + Sha(setHues) + "\r\nhues.mul.Size=" +
               std::to_string(setHues.size()) + "\r\nartLegacyMUL.uop=SHARD_art.uop\r\n";
    }

    std::string Sha(const std::string& bytes) const
    {
        // Sha256HexOfFile takes a path, so the bytes go through a temporary file that is removed
        // at once, before any launch could see it.
        dir.Write("sha.tmp", bytes);
        const std::string sha = Sha256HexOfFile(dir.Root() + "sha.tmp");
        fs::remove(dir.Path("sha.tmp"));
        return sha;
    }

    // A missing file gives std::nullopt, which an expectation tells apart from an empty file.
    std::optional<std::string> Game(const std::string& name) const
    {
        if (!dir.Exists(name))
            return std::nullopt;
        return dir.Read(name);
    }

    LaunchResult Launch(int profile)
    {
        box.Clear();
        return launcher.Run(profile);
    }

    // Collects the "File." and "NoOriginal." entries of ostv.ini's [Custom] (rfind at position 0
    // is a prefix test) as "key=value"; callers sort them, as the order is that of Entries.
    std::vector<std::string> FileKeys() const
    {
        std::vector<std::string> out;
        for (const auto& [key, value] : settings.Entries("Custom"))
            if (key.rfind("File.", 0) == 0 || key.rfind("NoOriginal.", 0) == 0)
                out.push_back(key + "=" + value);
        return out;
    }

    // Members are built in declaration order: box and gauge need view, progress needs box, gauge
    // and texts, settings needs the directory, and the launcher needs settings and progress, so no
    // line may move above what it uses.
    test::TempDir dir;
    test::RecordingView view;
    MessageList box{&view};
    Gauge gauge{&view};
    test::NameTexts texts;
    Progress progress{box, gauge, texts};
    IniFile settings{dir.Root() + "ostv.ini"};
    // The shell callback does nothing, and the hash function is Sha256HexOfFile, the same one Sha
    // uses, so recorded hashes compare with the test's own.
    Launcher launcher{LaunchEnvironment{GameDirectory(dir.Root()), settings, progress, {}, {}, [](const std::string&) {}, {}, {}, {}, {},
                                        Sha256HexOfFile}};

    const std::string originalHues = Bytes(3 << 20, 1);
    const std::string setHues = Bytes((3 << 20) + 17, 2);
    const std::string setArt = Bytes(5 << 20, 3);
};

TEST_F(CustomFilesTest, SwitchingBetweenTheSetAndOsiInstallsAndUndoesEveryFile)
{
    synth::WriteClient(dir.Root(), 7);  // full size: the groups are patched beside the files
    // The set keeps the generated group keys beside [Files], so each launch patches the groups as
    // well as the two whole files.
    WriteSet(GoodFiles(), true);
    const std::string hueSha = "File.hues.mul=" + Sha(setHues);
    const std::string artSha = "File.artLegacyMUL.uop=" + Sha(setArt);

    // One launch: the profile, the expected content of both game files (nullopt for absent) and
    // the sorted keys expected afterwards.
    struct Step {
        const char* what;
        int profile;
        std::optional<std::string> hues, art;
        std::vector<std::string> keys;
    };
    // Keys are listed already sorted ("File.a" before "File.h" before "NoOriginal"); NoOriginal
    // marks the art as added with nothing to save, and "<OSI>" leaves no key.
    const Step steps[] = {
        {"first launch of the set", 0, setHues, setArt, {artSha, hueSha, "NoOriginal.artLegacyMUL.uop=1"}},
        {"the same set again", 0, setHues, setArt, {artSha, hueSha, "NoOriginal.artLegacyMUL.uop=1"}},
        {"<OSI> restores and removes", 1, originalHues, std::nullopt, {}},
        {"back to the set", 0, setHues, setArt, {artSha, hueSha, "NoOriginal.artLegacyMUL.uop=1"}},
    };
    // Write times taken after a set launch; the repeat must find them unchanged, showing the files
    // were not copied again.
    std::optional<fs::file_time_type> huesTime, artTime;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        ASSERT_EQ(Launch(s.profile), LaunchResult::Finished) << ::testing::PrintToString(box.Lines());
        EXPECT_EQ(Game("hues.mul"), s.hues);
        EXPECT_EQ(Game("artLegacyMUL.uop"), s.art);
        std::vector<std::string> keys = FileKeys();
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, s.keys);
        // The original is saved once and never replaced; the game had no art file to save.
        EXPECT_EQ(dir.Read("Patches/Backup/hues.mul"), originalHues);
        EXPECT_FALSE(dir.Exists("Patches/Backup/artLegacyMUL.uop"));
        if (std::string(s.what) == "the same set again") {
            EXPECT_EQ(fs::last_write_time(dir.Path("hues.mul")), huesTime);
            EXPECT_EQ(fs::last_write_time(dir.Path("artLegacyMUL.uop")), artTime);
            EXPECT_TRUE(Contains(box.Lines(), "Synthetic SHARD: hues.mul is up to date"));
            EXPECT_FALSE(Contains(box.Lines(), "Copying"));
        }
        // Refreshed after every set step, so the repeat compares against the first launch.
        if (s.hues == setHues) {
            huesTime = fs::last_write_time(dir.Path("hues.mul"));
            artTime = fs::last_write_time(dir.Path("artLegacyMUL.uop"));
        }
    }
    // The groups went the same way: every data file is its saved original again after <OSI>.
    ASSERT_EQ(Launch(1), LaunchResult::Finished);
    for (const char* f : {"map0.mul", "statics0.mul", "verdata.mul"})
        EXPECT_EQ(dir.Read(f), dir.Read(std::string("Patches/Backup/") + f)) << f;
}

TEST_F(CustomFilesTest, AWrongHashOrSizeRefusesTheFileAndChangesNothing)
{
    // 64 characters, the length of a SHA-256 hex string: the line is well formed and the file is
    // refused by the comparison, unlike the short "0123" that the next test refuses as a line.
    const std::string wrong(64, 'a');
    const struct {
        const char* what;
        std::string lines;
        const char* message;
    } cases[] = {
        {"SHA-256", "hues.mul=SHARD_hues.mul\r\nhues.mul.SHA256=" + wrong + "\r\nartLegacyMUL.uop=SHARD_art.uop\r\n",
         "has the SHA-256"},
        {"size", "hues.mul=SHARD_hues.mul\r\nhues.mul.Size=12\r\nartLegacyMUL.uop=SHARD_art.uop\r\n",
         "bytes where the patch set announces 12"},
        {"missing file", "hues.mul=SHARD_hues.mul\r\nartLegacyMUL.uop=SHARD_nothing.uop\r\n",
         "is missing from Patches"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteSet(c.lines);
        // Read before the launch so the run can be shown to record no key.
        const std::string ini = dir.Read("ostv.ini");
        EXPECT_EQ(Launch(0), LaunchResult::GroupFailed);
        EXPECT_TRUE(Contains(box.Lines(), c.message)) << ::testing::PrintToString(box.Lines());
        // In the missing-file case hues.mul is valid, yet it stays the original with no backup:
        // the whole set is refused before any file is touched.
        EXPECT_EQ(Game("hues.mul"), originalHues);
        EXPECT_EQ(Game("artLegacyMUL.uop"), std::nullopt);
        EXPECT_FALSE(dir.Exists("Patches/Backup/hues.mul"));
        EXPECT_EQ(dir.Read("ostv.ini"), ini);
        EXPECT_EQ(dir.Read("login.cfg"), "LoginServer=old\r\n");
    }
    // A set's file already in place stays when the next set's file is refused.
    WriteSet(GoodFiles());
    ASSERT_EQ(Launch(0), LaunchResult::Finished);
    // The new set lists only hues.mul, with a bad hash; the art of the previous set is not removed
    // either.
    WriteSet("hues.mul=SHARD_hues.mul\r\nhues.mul.SHA256=" + wrong + "\r\n");
    EXPECT_EQ(Launch(0), LaunchResult::GroupFailed);
    EXPECT_EQ(Game("hues.mul"), setHues);
    EXPECT_EQ(Game("artLegacyMUL.uop"), setArt);
}

TEST_F(CustomFilesTest, HostileLinesAreRefusedNamingTheLine)
{
    // The directory exists so that "Data=..." names a real directory.
    fs::create_directories(dir.Path("Data"));
    // Names leaving the game directory, absolute and drive paths, device names, the program's own
    // files, directories and paths into them, group data files such as map0.mul, sources outside
    // Patches or in Backup, an empty source, and checks that are malformed or name a file with no
    // source line.
    const char* lines[] = {
        "..\\ostv.ini=SHARD_hues.mul", "../hues.mul=SHARD_hues.mul", "/etc/hues.mul=SHARD_hues.mul",
        "C:hues.mul=SHARD_hues.mul",   "CON=SHARD_hues.mul",         "nul.mul=SHARD_hues.mul",
        "ostv.ini=SHARD_hues.mul",     "OSTV.LOCK=SHARD_hues.mul",   "Data=SHARD_hues.mul",
        "Patches=SHARD_hues.mul",      "Data\\hues.mul=SHARD_hues.mul", "map0.mul=SHARD_hues.mul",
        "Multi.idx=SHARD_hues.mul",    "map0LegacyMUL.uop=SHARD_hues.mul", "MultiCollection.uop=SHARD_hues.mul",
        "MainMisc.uop=SHARD_hues.mul", "art.mul=..\\ostv.ini",        "art.mul=Backup\\hues.mul",
        "art.mul=",                    "art.mul.SHA256=0123",         "hues.mul.Size=many",
        "hues.mul.SHA256=0123",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        // The valid hues.mul line first means the refusal can only come from the line under test,
        // which the message must quote exactly.
        WriteSet(std::string("hues.mul=SHARD_hues.mul\r\n") + line + "\r\n");
        const std::string ini = dir.Read("ostv.ini");
        EXPECT_EQ(Launch(0), LaunchResult::GroupFailed);
        EXPECT_TRUE(Contains(box.Lines(), std::string("[Files] line \"") + line + "\" is refused"))
            << ::testing::PrintToString(box.Lines());
        EXPECT_EQ(Game("hues.mul"), originalHues);
        EXPECT_EQ(dir.Read("ostv.ini"), ini);
        EXPECT_FALSE(dir.Exists("Patches/Backup/hues.mul"));
    }
}

TEST_F(CustomFilesTest, TheDryRunNamesEachFileAndWritesNothing)
{
    WriteSet(GoodFiles());
    // Plan only computes the steps; the expectations after it show no backup and no key were
    // written.
    LaunchPlan plan = launcher.Plan(0);
    ASSERT_FALSE(plan.customFiles.Refused());
    ASSERT_EQ(plan.customFiles.steps.size(), 2u);
    EXPECT_EQ(plan.customFiles.steps[0].backup, GameDirectory(dir.Root()).BackupCopy("hues.mul"));
    EXPECT_TRUE(plan.customFiles.steps[1].gameHasNone);
    EXPECT_FALSE(dir.Exists("Patches/Backup/hues.mul"));
    EXPECT_TRUE(FileKeys().empty());

    ASSERT_EQ(Launch(0), LaunchResult::Finished);
    // Only hues.mul is listed now, so the plan removes the art no longer listed and leaves the
    // identical hues in place.
    WriteSet("hues.mul=SHARD_hues.mul\r\n");
    plan = launcher.Plan(0);
    ASSERT_EQ(plan.customFiles.steps.size(), 2u);
    EXPECT_EQ(plan.customFiles.steps[0].action, CustomFileAction::Remove);
    EXPECT_EQ(plan.customFiles.steps[0].name, "artLegacyMUL.uop");
    EXPECT_EQ(plan.customFiles.steps[1].action, CustomFileAction::LeaveAsIs);
    plan = launcher.Plan(1);
    ASSERT_EQ(plan.customFiles.steps.size(), 2u);
    // For "<OSI>" the hues step copies back the backup saved by the in-place launch.
    EXPECT_EQ(plan.customFiles.steps[0].action, CustomFileAction::Restore);
    EXPECT_EQ(plan.customFiles.steps[0].source, GameDirectory(dir.Root()).BackupCopy("hues.mul"));
}


// ClassicUO reads the set's files where they lie in Patches, and after an in-place launch the
// saved originals, through its override file; the game directory is left as it is.
TEST_F(CustomFilesTest, AClassicUoProfileReadsTheFilesThroughItsOverrideFile)
{
    // Profiles 2 and 3 mirror 0 and 1 but name a ClassicUO program that this test never creates.
    const std::string cuo = dir.Root() + "cuo/ClassicUO";
    settings.WriteString("Clients", "Client#2Account", "a");
    settings.WriteString("Clients", "Client#2Client", cuo);
    settings.WriteString("Clients", "Client#2Patch", "SHARD");
    settings.WriteString("Clients", "Client#2Shard", "Shard");
    settings.WriteString("Clients", "Client#3Account", "a");
    settings.WriteString("Clients", "Client#3Client", cuo);
    settings.WriteString("Clients", "Client#3Patch", "<OSI>");
    settings.WriteString("Clients", "Client#3Shard", "Home");
    WriteSet(GoodFiles());
    auto overrides = [&](int profile) {
        std::vector<std::string> lines;
        std::istringstream in(dir.Read("Patches/ClassicUO/Profile" + std::to_string(profile) + ".uofiles.txt"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("hues.mul=", 0) == 0 || line.rfind("artlegacymul.uop=", 0) == 0)
                lines.push_back(fs::path(line.substr(line.find('=') + 1)).filename().string() + " for " +
                                line.substr(0, line.find('=')));
        std::sort(lines.begin(), lines.end());
        return lines;
    };

    ASSERT_EQ(Launch(2), LaunchResult::Finished) << ::testing::PrintToString(box.Lines());
    EXPECT_EQ(overrides(2), (std::vector<std::string>{"SHARD_art.uop for artlegacymul.uop", "SHARD_hues.mul for hues.mul"}));
    EXPECT_EQ(Game("hues.mul"), originalHues);
    EXPECT_EQ(Game("artLegacyMUL.uop"), std::nullopt);
    EXPECT_TRUE(FileKeys().empty());

    ASSERT_EQ(Launch(0), LaunchResult::Finished);  // the classic client: in place
    ASSERT_EQ(Game("hues.mul"), setHues);
    // Profile 0 put the set's hues in place first, so profile 3's override leads hues.mul to the
    // saved original while the game file keeps the set's bytes.
    ASSERT_EQ(Launch(3), LaunchResult::Finished) << ::testing::PrintToString(box.Lines());
    // The original saved by the in-place launch; the added file cannot be hidden from it.
    EXPECT_EQ(overrides(3), (std::vector<std::string>{"hues.mul for hues.mul"}));
    EXPECT_EQ(Game("hues.mul"), setHues);

    WriteSet("hues.mul=SHARD_hues.mul\r\nhues.mul.SHA256=" + std::string(64, 'a') + "\r\n");
    // A wrong hash fails the ClassicUO launch too.
    EXPECT_EQ(Launch(2), LaunchResult::GroupFailed);
    EXPECT_TRUE(Contains(box.Lines(), "has the SHA-256")) << ::testing::PrintToString(box.Lines());
}

}  // namespace
}  // namespace ostv
