// Launches killed at every replacement of a file, and launches on a disk that fills at many
// sizes, on full-size synthetic client files, in both directions (install and restore):
// every data file is then old or new, an index never pairs with data of another state unless
// its tag says "-1", the settings file stays intact, and the next launch finishes the work
// and leaves no temporary behind.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "PatchFixture.h"
#include "Synth.h"
#include "patch/CustomFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "update/Digest.h"

// Every replacement of a file ends in rename(); a child armed with a number kills itself just
// before that rename, so each kill point is one exact state of the files.
namespace {
int renamesUntilKill = -1;
int renamesSeen = 0;
}  // namespace

extern "C" int rename(const char* from, const char* to)
{
    if (renamesSeen++ == renamesUntilKill)
        ::raise(SIGKILL);
    return static_cast<int>(::syscall(SYS_rename, from, to));
}

namespace ostv {
namespace {

using test::Client;

const PatchFlags kAll{true, true, true, true};

struct Group {
    const char* key;
    std::vector<const char*> files;
};
// A classic install, and a current one whose map and multis lie in UOP containers.
const std::vector<Group> kMulGroups{{"PSStatic", {"statics0.mul", "staidx0.mul"}},
                                   {"PSMap", {"map0.mul"}},
                                   {"PSMulti", {"multi.mul", "multi.idx"}},
                                   {"PSVerdata", {"verdata.mul"}}};
const std::vector<Group> kUopGroups{{"PSStatic", {"statics0.mul", "staidx0.mul"}},
                                   {"PSMap", {"map0LegacyMUL.uop"}},
                                   {"PSMulti", {"MultiCollection.uop"}},
                                   {"PSVerdata", {"verdata.mul"}}};

class LaunchFaultTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        const bool uop = GetParam();
        groups = uop ? kUopGroups : kMulGroups;
        for (const Group& g : groups)
            files.insert(files.end(), g.files.begin(), g.files.end());
        synth::WriteClient(c.dir.Root(), 11, uop ? synth::kCurrentInstall : synth::ClientShape{});
        std::filesystem::create_directories(c.dir.Path("Patches/Backup"));
        synth::PatchSetOptions options;
        options.tag = "t1";
        options.multiRecordSize = uop ? 16 : 12;
        synth::WritePatchSet(c.dir.Root(), "SYN", 11, options);
        customLines = c.dir.Read("Patches/SYN.ini").substr(10);
        c.settings.WriteString("Clients", "Client#0Patch", "SYN");

        Launch(true);
        for (const char* f : files) {
            unpatched[f] = Hash(std::string("Patches/Backup/") + f);
            patched[f] = Hash(f);
            ASSERT_NE(unpatched[f], patched[f]) << f;
        }
    }

    std::size_t Hash(const std::string& rel) const { return std::hash<std::string>{}(c.Big(rel)); }

    // One launch as Launcher::Run makes it: the stale temporaries first, then the phases.
    void Launch(bool install)
    {
        RemoveStaleTemporaries(GameDirectory(c.dir.Root()));
        PatchRun run = install ? c.Run("SYN", customLines) : c.Run("<OSI>");
        const PatchFlags flags = install ? kAll : PatchFlags{};
        RunBackupPhase(run, flags);
        RunStaticsPhase(run, flags.statics);
        RunMapPhase(run, flags.map);
        RunMultiPhase(run, flags.multi);
        RunVerdataPhase(run, flags.verdata);
    }

    // The launch in a child; returns the child's status.
    int InChild(const std::function<void()>& prepare, bool install)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            prepare();
            try {
                Launch(install);
            } catch (const Error&) {
                ::_exit(3);  // ends with the error box
            }
            ::_exit(renamesSeen < 250 ? renamesSeen : 250);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    }

    // What must hold after any interrupted launch.
    void ExpectConsistent(const std::string& where, bool copyFailed = false)
    {
        SCOPED_TRACE(where);
        std::string tags;
        ASSERT_NO_THROW(tags = c.settings.ReadString("Clients", "Client#0Patch", "")) << "the settings file is unreadable";
        EXPECT_EQ(tags, "SYN") << "the settings file lost a profile";
        for (const Group& g : groups) {
            const std::string tag = c.Tag(g.key);
            std::vector<bool> isNew;
            for (const char* f : g.files) {
                const std::size_t h = Hash(f);
                EXPECT_TRUE(h == unpatched[f] || h == patched[f]) << f << " is neither old nor new";
                isNew.push_back(h == patched[f]);
            }
            const bool mixed = std::find(isNew.begin(), isNew.end(), !isNew.front()) != isNew.end();
            // A copy that failed still records the group's tag (the restore and the base-file copy
            // report the failure and go on); otherwise the tag names what the files hold.
            if (copyFailed)
                continue;
            if (mixed) {
                EXPECT_EQ(tag, "-1") << g.key << ": index and data from two states";
            }
            if (tag == "t1") {
                EXPECT_TRUE(!mixed && isNew.front()) << g.key << " says installed";
            }
            if (tag == "0") {
                EXPECT_TRUE(!mixed && !isNew.front()) << g.key << " says unpatched";
            }
        }
    }

    void ExpectFinished(bool installed)
    {
        for (const char* f : files)
            EXPECT_EQ(Hash(f), installed ? patched[f] : unpatched[f]) << f;
        for (const Group& g : groups)
            EXPECT_EQ(c.Tag(g.key), installed ? "t1" : "0") << g.key;
        for (const auto& e : std::filesystem::recursive_directory_iterator(c.dir.Root()))
            EXPECT_FALSE(IsTemporaryName(e.path().filename())) << e.path();
    }

    Client c;
    std::vector<Group> groups;
    std::vector<const char*> files;
    std::string customLines;
    std::map<std::string, std::size_t> unpatched, patched;
};

TEST_P(LaunchFaultTest, AKillBeforeAnyReplacementLeavesConsistentFilesAndTheNextLaunchFinishes)
{
    // How many replacements each direction makes, counted by an uninterrupted launch.
    auto count = [&](bool install) {
        const int status = InChild([] { renamesSeen = 0; }, install);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    const int restoreRenames = count(false);
    const int installRenames = count(true);
    ASSERT_GT(restoreRenames, 5);
    ASSERT_GT(installRenames, 5);

    int points = 0;
    for (int k = 0; k < std::max(restoreRenames, installRenames); ++k) {
        for (const bool install : {false, true}) {
            if (k < (install ? installRenames : restoreRenames)) {
                const int status = InChild([k] { renamesSeen = 0; renamesUntilKill = k; }, install);
                ASSERT_TRUE(WIFSIGNALED(status)) << "the launch was not killed at replacement " << k;
                ++points;
                ExpectConsistent((install ? "install" : "restore") + std::string(", killed before replacement ") +
                                 std::to_string(k));
            }
            Launch(install);
            ExpectFinished(install);
        }
    }
    RecordProperty("kill_points", points);
}

TEST_P(LaunchFaultTest, AFullDiskLeavesEveryFileOldOrNewAndTheSettingsIntact)
{
    int points = 0;
    // From nothing at all to more than the largest file, at sizes inside each of them.
    for (const rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{5000}, rlim_t{300000}, rlim_t{1} << 20, rlim_t{5} << 20,
                               rlim_t{20} << 20, rlim_t{50} << 20}) {
        for (const bool install : {false, true}) {
            const int status = InChild(
                [limit] {
                    ::signal(SIGXFSZ, SIG_IGN);
                    const rlimit rl{limit, limit};
                    ::setrlimit(RLIMIT_FSIZE, &rl);
                },
                install);
            ASSERT_TRUE(WIFEXITED(status)) << "limit " << limit;
            ++points;
            ExpectConsistent((install ? "install" : "restore") + std::string(" on a disk full at ") + std::to_string(limit),
                             true);
            // A copy that failed was recorded as done (its tag is written whatever the copy
            // did): what the repair dialog does brings every group back.
            for (const Group& g : groups)
                c.settings.WriteString("Custom", g.key, "-1");
            Launch(install);
            ExpectFinished(install);
        }
    }
    RecordProperty("fault_points", points);
}

INSTANTIATE_TEST_SUITE_P(Installs, LaunchFaultTest, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Containers" : "MulFiles"); });

// Whole files: a launch killed before any replacement (a file, a saved original or the
// settings file) leaves each file old or new, a tag that names only what is in place, the
// original saved, and the next launch finishes the work.
TEST(WholeFilesKilled, AKillBeforeAnyReplacementLosesNoOriginal)
{
    Client c;
    const std::string original = test::Bytes(300000, 1), set = test::Bytes(300007, 2), added = test::Bytes(5000, 3);
    c.dir.Write("hues.mul", original);
    c.dir.Write("Patches/SET_hues.mul", set);
    c.dir.Write("Patches/SET_new.mul", added);
    std::filesystem::create_directories(c.dir.Path("Patches/Backup"));
    const std::string lines = "[Files]\r\nhues.mul=SET_hues.mul\r\nnew.mul=SET_new.mul\r\n";
    const std::string setSha = Sha256HexOfFile(c.dir.Root() + "Patches/SET_hues.mul");
    const std::string addedSha = Sha256HexOfFile(c.dir.Root() + "Patches/SET_new.mul");
    auto launch = [&](bool install) {
        RemoveStaleTemporaries(GameDirectory(c.dir.Root()));
        PatchRun run = install ? c.Run("SET", lines) : c.Run("<OSI>");
        RunCustomFilesPhase(run, Sha256HexOfFile);
        return run.errorFlag;
    };
    auto inChild = [&](int kill, bool install) {
        const pid_t child = ::fork();
        if (child == 0) {
            renamesSeen = 0;
            renamesUntilKill = kill;
            launch(install);
            ::_exit(renamesSeen < 250 ? renamesSeen : 250);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return status;
    };
    // What a file holds, named: a failure then prints a word, not the bytes.
    auto game = [&](const char* name) -> std::string {
        if (!c.dir.Exists(name))
            return "<none>";
        const std::string bytes = c.Big(name);
        return bytes == original ? "original" : bytes == set ? "set" : bytes == added ? "added" : "<other>";
    };
    auto expectFinished = [&](bool installed) {
        EXPECT_EQ(game("hues.mul"), installed ? "set" : "original");
        EXPECT_EQ(game("new.mul"), installed ? "added" : "<none>");
        EXPECT_EQ(c.Tag("File.hues.mul"), installed ? setSha : "<none>");
        EXPECT_EQ(c.Tag("File.new.mul"), installed ? addedSha : "<none>");
        for (const auto& e : std::filesystem::recursive_directory_iterator(c.dir.Root()))
            EXPECT_FALSE(IsTemporaryName(e.path().filename())) << e.path();
    };

    int points = 0;
    for (const bool install : {true, false}) {
        // Counted from the state each kill starts from: the original saved, the other direction done.
        launch(true);
        launch(!install);
        const int status = inChild(-1, install);
        ASSERT_TRUE(WIFEXITED(status));
        const int renames = WEXITSTATUS(status);
        ASSERT_GT(renames, 3);
        launch(!install);
        for (int k = 0; k < renames; ++k) {
            SCOPED_TRACE((install ? "install" : "restore") + std::string(", killed before replacement ") +
                         std::to_string(k));
            ASSERT_TRUE(WIFSIGNALED(inChild(k, install)));
            ++points;
            EXPECT_TRUE(game("hues.mul") == "original" || game("hues.mul") == "set") << game("hues.mul");
            EXPECT_TRUE(game("new.mul") == "<none>" || game("new.mul") == "added") << game("new.mul");
            // A tag names only what is in place; without one the game's own file is there.
            if (c.Tag("File.hues.mul") != "-1") {
                EXPECT_EQ(game("hues.mul"), c.Tag("File.hues.mul") == setSha ? "set" : "original");
            }
            if (c.Tag("File.new.mul") != "-1") {
                EXPECT_EQ(game("new.mul"), c.Tag("File.new.mul") == addedSha ? "added" : "<none>");
            }
            EXPECT_TRUE(c.Big("Patches/Backup/hues.mul") == original) << "the saved original changed";
            EXPECT_FALSE(launch(install));
            expectFinished(install);
            launch(!install);
            expectFinished(!install);
        }
    }
    RecordProperty("kill_points", points);
}

}  // namespace
}  // namespace ostv
#endif
