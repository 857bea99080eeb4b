// Launches of ClassicUO profiles on full-size synthetic client files, with the real patch
// engine and a stand-in ClassicUO started for real (natively on Linux, under Wine in the
// Windows build), which records how it was started and what it was given.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "../patch/PatchFixture.h"
#include "Synth.h"
#include "ClassicUoPasswordForm.h"
#include "TestSupport.h"
#include "launch/ClassicUo.h"
#include "launch/Launch.h"
#include "platform/Error.h"
#include "platform/Json.h"
#include "platform/MachineName.h"
#include "platform/ProgramStart.h"

namespace ostv {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The six data files a patch set can replace. Override counts and the untouched-directory checks
// loop over this list, and the opened lines are expected in this order.
const Lines kDataFiles = {"statics0.mul", "staidx0.mul", "map0.mul", "multi.mul", "multi.idx", "verdata.mul"};

#ifdef _WIN32
// IsClassicUoProgram recognises a ClassicUO file by this name, so the copied program must carry it
// on each platform.
constexpr const char* kStandInName = "ClassicUO.exe";
#else
constexpr const char* kStandInName = "ClassicUO";
#endif

// Sets a variable in this process's environment, which programs started afterwards inherit; the
// third argument 1 overwrites an existing value.
void SetEnv(const char* name, const char* value)
{
#ifdef _WIN32
    ::_putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

// What the stand-in wrote: where and how it ran, and the two files as it read them.
struct StartRecord {
    // Working directory the program ran in.
    std::string directory;
    Lines args;
    std::string settings;
    std::map<std::string, std::string> overrides;  // name -> path
    Lines opened;                                  // "<name> opened" or "<name> missing"
};

// Reads the record in the order it is written: the directory line, an argument count and that many
// lines, two blocks each preceded by a line with its byte count, then the remaining lines as the
// opened list.
StartRecord ReadRecord(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    StartRecord r;
    std::getline(in, r.directory);
    std::string line;
    std::getline(in, line);
    // Stops after the stated count of argument lines, or earlier if the file ends first.
    for (int n = std::stoi(line); n > 0 && std::getline(in, line); --n)
        r.args.push_back(line);
    auto block = [&] {
        std::getline(in, line);
        // A block is read by its byte count rather than line by line, so the settings JSON may
        // hold line breaks and any bytes.
        std::string bytes(std::stoul(line), '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    };
    r.settings = block();
    std::istringstream overrides(block());
    // Blank lines and lines starting with ';' are skipped. A line without '=' yields the whole
    // line as both name and path, since npos + 1 wraps to 0.
    while (std::getline(overrides, line))
        if (!line.empty() && line[0] != ';')
            r.overrides[line.substr(0, line.find('='))] = line.substr(line.find('=') + 1);
    while (std::getline(in, line))
        r.opened.push_back(line);
    return r;
}

class ClassicUoLaunchTest : public ::testing::Test {
protected:
    // Builds a game directory with synthetic client files, and two patch sets, ALPHA tagged a1 and
    // BETA tagged b1. It adds old login.cfg and uo.cfg, the copied program in cuo beside a player
    // settings.json, and four profiles in ostv.ini. Then it hashes each data file as its untouched
    // original.
    void SetUp() override
    {
        synth::WriteClient(dir.Root(), 7);
        synth::PatchSetOptions alpha;
        alpha.tag = "a1";
        synth::WritePatchSet(dir.Root(), "ALPHA", 11, alpha);
        synth::PatchSetOptions beta;
        beta.tag = "b1";
        synth::WritePatchSet(dir.Root(), "BETA", 12, beta);
        // BETA leaves the map as it is.
        dir.Write("Patches/BETA.ini", "[Custom]\r\nShardName=Beta\r\nIP=beta.example,2594\r\nPatchStatics=1\r\n"
                                      "PatchMap=0\r\nPatchMulti=1\r\nPatchVerdata=1\r\nPSStatic=b1\r\nPSMap=b1\r\n"
                                      "PSMulti=b1\r\nPSVerdata=b1\r\n");
        // uo.exe only has to exist for profile 3; its content is not a runnable program.
        dir.Write("uo.exe", "MZ not a real program");
        dir.Write("login.cfg", "LoginServer=old\r\n");
        dir.Write("uo.cfg", "AcctID=old\r\n");
        // Patches/Backup receives saved originals; a test below expects the original map there
        // after an in-place patch.
        fs::create_directories(dir.Path("Patches/Backup"));
        fs::create_directories(dir.Path("cuo"));
        fs::copy_file(OSTV_CLASSICUO_STANDIN, dir.Path(std::string("cuo/") + kStandInName));
        // The player's own settings: a launch must carry clientversion and plugins into the
        // written copy and replace username.
        dir.Write("cuo/settings.json", R"({"clientversion": "7.0.15.1", "plugins": ["./Razor/Razor.dll"], "username": "old"})");
        // Profiles 0 to 2 start the copied ClassicUO: 0 on ALPHA with a password, 1 on BETA
        // without one, 2 on <OSI>. Profile 3 is the classic client on ALPHA.
        const std::string cuo = dir.Root() + "cuo/" + kStandInName;
        // "nop" is the stored form of "abc".
        dir.Write("ostv.ini", "[Clients]\r\n" + Profile(0, "ALPHA", cuo, "alpha", "nop") +
                                  Profile(1, "BETA", cuo, "beta", "") + Profile(2, "<OSI>", cuo, "home", "") +
                                  Profile(3, "ALPHA", dir.Root() + "uo.exe", "classic", "nop"));
        // Taken before any launch; ExpectGameDirectoryUntouched compares against these.
        for (const std::string& f : kDataFiles)
            originals[f] = Hash(dir.Path(f));
    }

    // Builds one profile's lines for the [Clients] section as Client#<n><Key>=value with CRLF
    // endings. Every profile gets the server home.example,2593 and the shard name "Shard <n>".
    static std::string Profile(int n, const std::string& set, const std::string& client, const std::string& account,
                               const std::string& password)
    {
        const std::string k = "Client#" + std::to_string(n);
        return k + "Account=" + account + "\r\n" + k + "Client=" + client + "\r\n" + k + "Patch=" + set + "\r\n" + k +
               "Shard=Shard " + std::to_string(n) + "\r\n" + k + "IP=home.example,2593\r\n" + k + "PW=" + password +
               "\r\n";
    }

    // std::hash of the whole content is enough to notice a change within one run; it is not a
    // stable checksum.
    static std::size_t Hash(const fs::path& p) { return std::hash<std::string>{}(test::Slurp(p)); }

    // Waits for the stand-in's record of the settings file of profile `n`.
    StartRecord Started(int n)
    {
        // The program names its record after the settings file it was given, so each profile's
        // record has its own file.
        const fs::path file = dir.Path("cuo/started-Profile" + std::to_string(n) + ".settings.json.txt");
        // Polls every 50 ms for up to 600 rounds, about 30 seconds. The program runs as a separate
        // process and may write its record after Run has returned.
        for (int i = 0; i < 600 && !fs::exists(file); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(fs::exists(file)) << "the stand-in did not start for profile " << n;
        // On a timeout it returns an empty record, so the caller's later checks fail instead of
        // reading a missing file.
        return fs::exists(file) ? ReadRecord(file) : StartRecord{};
    }

    // Every file under Patches and the game directory's own, with its time of last writing.
    std::map<std::string, fs::file_time_type> Times() const
    {
        // Leaves out the cuo directory, where the program writes a record on each start, and
        // ostv.lock, so a comparison of two snapshots only sees the other files change.
        std::map<std::string, fs::file_time_type> out;
        for (const auto& e : fs::recursive_directory_iterator(dir.Root()))
            if (e.is_regular_file() && e.path().parent_path().filename() != "cuo" && e.path().filename() != "ostv.lock")
                out[e.path().string()] = e.last_write_time();
        return out;
    }

    void ExpectGameDirectoryUntouched()
    {
        for (const std::string& f : kDataFiles)
            EXPECT_EQ(Hash(dir.Path(f)), originals[f]) << f;
        EXPECT_EQ(dir.Read("login.cfg"), "LoginServer=old\r\n");
        EXPECT_EQ(dir.Read("uo.cfg"), "AcctID=old\r\n");
    }

    test::Client client;  // the game directory, ostv.ini and the message box
    test::TempDir& dir = client.dir;
    MessageList& box = client.box;
    IniFile& settings = client.settings;
    std::map<std::string, std::size_t> originals;
    // Game client windows the check reports as open; a test sets it to 1 to show that ClassicUO
    // launches never ask.
    int clientWindows = 0;
    // Counts calls of the window check; for ClassicUO profiles the tests expect zero.
    int clientChecks = 0;

    // The launcher gets the fixture's game directory, settings and progress, a window check that
    // reports clientWindows, and a starter that really runs the program through StartProgram.
    Launcher launcher{LaunchEnvironment{
        GameDirectory(dir.Root()), settings, client.progress, {},
        [this] {
            ++clientChecks;
            return clientWindows > 0;
        },
        {}, {}, {}, {},
        [](const std::string& program, const Lines& args, const std::string& workingDirectory) {
            const std::string problem = StartProgram(program, args, workingDirectory);
            // StartProgram reports a failure as a non-empty message instead of throwing; throwing
            // here makes a failed start fail the launch.
            if (!problem.empty())
                throw Error(problem);
        }}};
};

// The program must run in its own directory with -settings and -uofilesoverride naming per-profile
// files under Patches/ClassicUO. The settings must carry the profile's login and keep the player's
// keys, every data file must come from the ALPHA copy, and the game directory must stay as it was.
TEST_F(ClassicUoLaunchTest, StartsOnCopiesWithItsSettingsAndLeavesTheGameDirectoryAlone)
{
    ASSERT_EQ(launcher.Run(0), LaunchResult::Finished);
    const StartRecord r = Started(0);
    EXPECT_EQ(fs::path(r.directory), fs::canonical(dir.Path("cuo")));
    ASSERT_EQ(r.args.size(), 4u);
    EXPECT_EQ(r.args[0], "-settings");
    EXPECT_EQ(fs::canonical(r.args[1]), fs::canonical(dir.Path("Patches/ClassicUO/Profile0.settings.json")));
    EXPECT_EQ(r.args[2], "-uofilesoverride");
    EXPECT_EQ(fs::canonical(r.args[3]), fs::canonical(dir.Path("Patches/ClassicUO/Profile0.uofiles.txt")));

    const JsonValue s = ParseJson(r.settings);
    EXPECT_EQ(s.Find("ip")->text, "127.0.0.1");
    EXPECT_EQ(s.Find("port")->text, "2593");
    EXPECT_EQ(s.Find("username")->text, "alpha");
    // The password is stored in ClassicUO's XOR form keyed by this machine's name; decoding gives
    // back the profile's password.
    EXPECT_EQ(test::DecodeXorForm(s.Find("password")->text, MachineName()), "abc");
    EXPECT_EQ(fs::canonical(fs::u8path(s.Find("ultimaonlinedirectory")->text)), fs::canonical(dir.Root()));
    EXPECT_EQ(s.Find("clientversion")->text, "7.0.15.1");
    EXPECT_EQ(s.Find("plugins")->items.at(0).text, "./Razor/Razor.dll");
#ifndef _WIN32
    // Both per-profile files, the settings holding the encoded password, must be readable and
    // writable by their owner only.
    for (const char* own : {"Patches/ClassicUO/Profile0.settings.json", "Patches/ClassicUO/Profile0.uofiles.txt"})
        EXPECT_EQ(fs::status(dir.Path(own)).permissions(), fs::perms::owner_read | fs::perms::owner_write) << own;
#endif

    // ALPHA patches all six files, so each override points at its copy under Patches/Shards/ALPHA.
    ASSERT_EQ(r.overrides.size(), kDataFiles.size());
    for (const std::string& f : kDataFiles) {
        ASSERT_EQ(r.overrides.count(f), 1u) << f;
        EXPECT_EQ(fs::canonical(fs::u8path(r.overrides.at(f))), fs::canonical(dir.Path("Patches/Shards/ALPHA/" + f)));
    }
    EXPECT_EQ(r.opened, Lines({"statics0.mul opened", "staidx0.mul opened", "map0.mul opened", "multi.mul opened",
                               "multi.idx opened", "verdata.mul opened"}));
    ExpectGameDirectoryUntouched();
    // PSMap in ostv.ini records the in-place patch state; a copy-based launch leaves it unset, so
    // the default "none" comes back.
    EXPECT_EQ(settings.ReadString("Custom", "PSMap", "none"), "none");
    EXPECT_EQ(clientChecks, 0);

    // Again, while a game client window is open: nothing is rewritten, nothing refused.
    const auto times = Times();
    // A second launch, with a client window reported open and the copies already current, must
    // rewrite no file and still start.
    clientWindows = 1;
    box.Clear();
    // Removing the earlier record makes Started wait for the new start rather than return the old
    // record at once.
    fs::remove(dir.Path("cuo/started-Profile0.settings.json.txt"));
    ASSERT_EQ(launcher.Run(0), LaunchResult::Finished);
    Started(0);
    EXPECT_EQ(Times(), times);
    EXPECT_EQ(clientChecks, 0);
    const Lines lines = box.Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "System_TheUOClientMustClosed"), 0);
    // Each of the four parts must be reported exactly once as already installed, its item name
    // after the set's title.
    for (const char* installed : {"Synthetic ALPHAStatics_Alreadyinstalled", "Synthetic ALPHAMap_Alreadyinstalled",
                                  "Synthetic ALPHAMulti_Alreadyinstalled", "Synthetic ALPHAVerdata_Alreadyinstalled"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), installed), 1) << installed;
}

// Run(0) patches copies and Run(3) patches the game directory in place with the same set, so the
// two must end byte-equal.
TEST_F(ClassicUoLaunchTest, CopiesEqualAnInPlaceLaunchAndOsiReadsTheOriginals)
{
    ASSERT_EQ(launcher.Run(0), LaunchResult::Finished);
    // The classic client's launch of the same set patches the game directory in place.
    ASSERT_EQ(launcher.Run(3), LaunchResult::Finished);
    for (const std::string& f : kDataFiles)
        EXPECT_EQ(Hash(dir.Path("Patches/Shards/ALPHA/" + f)), Hash(dir.Path(f))) << f;

    // Profile 2 uses <OSI>. Since Run(3) has patched the game directory, its overrides must point
    // at files equal to the saved originals, and no copy directory is made for it.
    ASSERT_EQ(launcher.Run(2), LaunchResult::Finished);
    const StartRecord osi = Started(2);
    ASSERT_EQ(osi.overrides.size(), kDataFiles.size());
    for (const std::string& f : kDataFiles)
        EXPECT_EQ(Hash(fs::u8path(osi.overrides.at(f))), originals[f]) << f;
    EXPECT_FALSE(fs::exists(dir.Path("Patches/Shards/.OSI")));

    // The in-place state stays what the classic launch left.
    EXPECT_EQ(settings.ReadString("Custom", "PSMap", "none"), "a1");

    // A new version of ALPHA that leaves the map alone: its copy goes, and since the game
    // directory's map is patched in place, ClassicUO reads the saved original.
    IniFile alphaSet(dir.Root() + "Patches/ALPHA.ini");
    // Turns off ALPHA's map so the next launch of profile 0 deletes the map copy.
    alphaSet.WriteString("Custom", "PatchMap", "0");
    alphaSet.WriteString("Custom", "PSMap", "0");
    fs::remove(dir.Path("cuo/started-Profile0.settings.json.txt"));
    ASSERT_EQ(launcher.Run(0), LaunchResult::Finished);
    EXPECT_FALSE(fs::exists(dir.Path("Patches/Shards/ALPHA/map0.mul")));
    const StartRecord alpha = Started(0);
    EXPECT_EQ(fs::canonical(fs::u8path(alpha.overrides.at("map0.mul"))), fs::canonical(dir.Path("Patches/Backup/map0.mul")));
    EXPECT_EQ(fs::canonical(fs::u8path(alpha.overrides.at("statics0.mul"))),
              fs::canonical(dir.Path("Patches/Shards/ALPHA/statics0.mul")));
}

// The variable is set before both starts, so both programs inherit it and profile 1 starts while
// profile 0's client still runs.
TEST_F(ClassicUoLaunchTest, TwoProfilesOnTwoPatchSetsRunAtOnce)
{
    SetEnv("OSTV_STANDIN_SECONDS", "4");
    ASSERT_EQ(launcher.Run(0), LaunchResult::Finished);
    const StartRecord alpha = Started(0);
    ASSERT_EQ(launcher.Run(1), LaunchResult::Finished);
    const StartRecord beta = Started(1);
    // Reset to 0 so programs started by later tests are not held.
    SetEnv("OSTV_STANDIN_SECONDS", "0");

    // BETA's server beta.example,2594 is split into ip and port, and profile 1's empty password
    // stays empty.
    EXPECT_EQ(ParseJson(beta.settings).Find("ip")->text, "beta.example");
    EXPECT_EQ(ParseJson(beta.settings).Find("port")->text, "2594");
    EXPECT_EQ(ParseJson(beta.settings).Find("password")->text, "");
    // BETA leaves the map alone: no copy of it, and the game directory's own is read.
    EXPECT_EQ(beta.overrides.count("map0.mul"), 0u);
    EXPECT_FALSE(fs::exists(dir.Path("Patches/Shards/BETA/map0.mul")));
    EXPECT_EQ(beta.overrides.size(), kDataFiles.size() - 1);
    EXPECT_EQ(alpha.overrides.size(), kDataFiles.size());
    // Every file BETA overrides differs from ALPHA's, so the two sets never share a copy.
    for (const auto& [name, path] : beta.overrides)
        EXPECT_NE(Hash(fs::u8path(path)), Hash(fs::u8path(alpha.overrides.at(name)))) << name;
    ExpectGameDirectoryUntouched();
#ifdef _WIN32
    // The stand-ins hold their files for a while yet; the directory goes once they are done.
    std::this_thread::sleep_for(std::chrono::seconds(5));
#endif
}

#ifdef _WIN32
// While profile 0's program holds its copies for 6 seconds, a new map tag in ALPHA makes the
// relaunch need to rewrite a held copy. The launch must fail with the in-use message and leave
// every write time as it was. Once the program has exited it must succeed and record a2.
TEST_F(ClassicUoLaunchTest, ACopyHeldByARunningClientStopsTheLaunchBeforeAnythingChanges)
{
    SetEnv("OSTV_STANDIN_SECONDS", "6");
    ASSERT_EQ(launcher.Run(0), LaunchResult::Finished);
    Started(0);
    SetEnv("OSTV_STANDIN_SECONDS", "0");
    // The set's map changes while its client runs.
    IniFile alpha(dir.Root() + "Patches/ALPHA.ini");
    alpha.WriteString("Custom", "PSMap", "a2");
    const auto times = Times();
    try {
        launcher.Run(0);
        ADD_FAILURE() << "the launch went on";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("is in use by a running client of this shard; close it and try again"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(Times(), times);
    // Seven seconds outlasts the six for which the program holds its files.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    // The copy's state.ini records the map tag the copy now has.
    EXPECT_EQ(IniFile(dir.Root() + "Patches/Shards/ALPHA/state.ini").ReadString("Custom", "PSMap", ""), "a2");
}
#endif

}  // namespace
}  // namespace ostv
