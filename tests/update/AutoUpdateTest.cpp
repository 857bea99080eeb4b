/*
 * Runs RunAutoUpdate end to end against the fixture's client directory and web server. A
 * parameterised table of installed and offered version pairs checks the message lines, the
 * versions written back and the files left in Patches. Further tests cover a missing information
 * file, a patch set file brought by the archive, the gauge after the last download, connection
 * failures thrown as Error, and routing through a proxy or directly. A run returns true when it
 * failed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "AutoUpdateFixture.h"
#include "platform/Error.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace ostv;
using namespace ostv::test;

namespace {

// The full message sequence when both the base and the incremental offer are newer; the proxy test
// reuses it with one line inserted.
const Lines kBothNewer = {
    "Autopatch_Title",
    "Autopatch_ReadingVersionInfo OK",
    "Autopatch_BaseNewPatchAvailable",
    "Autopatch_BaseDownloadingArchiv OK",
    "Autopatch_BaseDownloadSuccessfull",
    "Autopatch_BaseDecompressData OK",
    "Autopatch_NewPatchAvailable",
    "Autopatch_DownloadingArchiv OK",
    "Autopatch_DownloadSuccessfull",
    "Autopatch_DecompressData",
    "Autopatch_DecompessionSuccessfull",
    "Autopatch_Feet",
};

// One row of the phase table: versions installed and offered, the base archive the information
// file names, the expected result and lines, and the versions and Patches files afterwards.
struct PhaseCase {
    const char* name;
    int installedBase, installedIncremental;
    int offeredBase, offeredIncremental;
    const char* baseFile;  // what the information file names as the base archive
    bool failed;
    Lines lines;
    int baseAfter, incrementalAfter;
    std::vector<std::string> patches;  // the files in Patches afterwards, SHARD.ini aside
};

// gtest prints a failing case by its name instead of dumping every field.
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

class AutoUpdatePhase : public AutoUpdateTest, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(AutoUpdatePhase, MessagesVersionsAndFiles)
{
    const PhaseCase& c = GetParam();
    SetInstalled(c.installedBase, c.installedIncremental);
    Offer(c.offeredBase, c.offeredIncremental, c.baseFile);
    // No row lists ostvupdt.inf among its files afterwards, so this stale copy must be gone after
    // every run.
    app.Write("Patches/ostvupdt.inf", "[AutoUpdate]\r\nBaseVersion=1000\r\n");  // a stale one

    EXPECT_EQ(Run(), c.failed);
    // "*text" stands for a reason line that names text, whatever its wording.
    ASSERT_EQ(box.Lines().size(), c.lines.size()) << ::testing::PrintToString(box.Lines());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
        // A line starting with '*' matches by substring: "*gone.zip with status 404" passes for
        // any line containing "gone.zip with status 404".
        if (c.lines[i].front() == '*')
            EXPECT_NE(box.Lines()[i].find(c.lines[i].substr(1)), std::string::npos) << box.Lines()[i];
        else
            EXPECT_EQ(box.Lines()[i], c.lines[i]);
    }
    // The default 12345 makes a missing key show up as a mismatch instead of quietly matching an
    // expected value.
    EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "BaseVersion", 12345), c.baseAfter);
    EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 12345), c.incrementalAfter);
    // SHARD.ini is in Patches in every case, so it is added to each expected list here.
    std::vector<std::string> want = c.patches;
    want.push_back("SHARD.ini");
    std::sort(want.begin(), want.end());
    EXPECT_EQ(PatchesFiles(), want);
}

// In BaseNoZip and BaseArchive404 the base phase fails, the versions stay at 3 and 7, and no
// incremental lines follow although 8 is offered. The last argument names each instance after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoUpdatePhase,
    ::testing::Values(
        PhaseCase{"BothNewer", 3, 7, 4, 8, "base.zip", false, kBothNewer, 4, 8,
                  {"SHARD_Map.org", "SHARD_Multi.pch", "SHARD_Statics.pch"}},
        PhaseCase{"OnlyBaseNewer", 3, 7, 4, 7, "base.zip", false,
                  {"Autopatch_Title", "Autopatch_ReadingVersionInfo OK", "Autopatch_BaseNewPatchAvailable",
                   "Autopatch_BaseDownloadingArchiv OK", "Autopatch_BaseDownloadSuccessfull",
                   "Autopatch_BaseDecompressData OK", "Autopatch_BasePatchAlreadyInstalled", "Autopatch_Feet"},
                  4, 7, {"SHARD_Map.org", "SHARD_Statics.pch"}},
        PhaseCase{"OlderOffer", 4, 7, 3, 7, "base.zip", false,
                  {"Autopatch_Title", "Autopatch_ReadingVersionInfo OK", "Autopatch_BaseBasePatchAlreadyInstalled",
                   "Autopatch_BasePatchAlreadyInstalled", "Autopatch_Feet"},
                  4, 7, {}},
        // -1 installed is the largest base; -1 offered is newer than any installed number.
        PhaseCase{"MinusOne", -1, 5, 100, -1, "base.zip", false,
                  {"Autopatch_Title", "Autopatch_ReadingVersionInfo OK", "Autopatch_BaseBasePatchAlreadyInstalled",
                   "Autopatch_NewPatchAvailable", "Autopatch_DownloadingArchiv OK", "Autopatch_DownloadSuccessfull",
                   "Autopatch_DecompressData", "Autopatch_DecompessionSuccessfull", "Autopatch_Feet"},
                  -1, -1, {"SHARD_Multi.pch"}},
        PhaseCase{"BaseNoZip", 3, 7, 4, 8, "notzip.zip", true,
                  {"Autopatch_Title", "Autopatch_ReadingVersionInfo OK", "Autopatch_BaseNewPatchAvailable",
                   "Autopatch_BaseDownloadingArchiv OK", "Autopatch_BaseDownloadSuccessfull",
                   "Autopatch_BaseDecompressData", "Autopatch_BaseDecompessionUnSuccessfull", "*ostvbaseupdt.zip",
                   "Autopatch_BasePatchAlreadyInstalled", "Autopatch_Feet"},
                  3, 7, {}},
        // An error page is no archive: no "downloaded", nothing kept.
        PhaseCase{"BaseArchive404", 3, 7, 4, 8, "gone.zip", true,
                  {"Autopatch_Title", "Autopatch_ReadingVersionInfo OK", "Autopatch_BaseNewPatchAvailable",
                   "Autopatch_BaseDownloadingArchiv", "*gone.zip with status 404",
                   "Autopatch_BasePatchAlreadyInstalled", "Autopatch_Feet"},
                  3, 7, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Not "up to date": an operator's typo in the upload must not tell every player all is well.
TEST_F(AutoUpdateTest, InformationFile404IsAFailureThatWritesNothing)
{
    // The server has no such file and answers 404.
    patchSet.WriteString("AutoUpdate", "Info", server->Url("nothing-here.inf"));
    // Snapshot of the patch set file, to prove the failed run writes nothing into it.
    const std::string before = app.Read("Patches/SHARD.ini");
    EXPECT_TRUE(Run());
    EXPECT_EQ(box.Lines(), (Lines{"Autopatch_Title", "Autopatch_ReadingVersionInfo",
                                  "The update server answered " + server->Url("nothing-here.inf") +
                                      " with status 404 File not found",
                                  "Autopatch_Feet"}));
    EXPECT_EQ(app.Read("Patches/SHARD.ini"), before);
    EXPECT_EQ(PatchesFiles(), Lines{"SHARD.ini"});
}

TEST_F(AutoUpdateTest, VersionIsWrittenIntoThePatchSetFileTheArchiveBrought)
{
    ZipWithTool(web.Root() + "scratch", web.Root() + "www/base.zip",
                {{"sets/shard.INI", "[Custom]\r\nShardName=Brought\r\n[AutoUpdate]\r\nAutoUpdate=1\r\n"}});
    SetInstalled(3, 7);
    Offer(4, 7);
    // Installed 3 and 7 against an offer of 4 and 7 means only the base phase downloads.
    EXPECT_FALSE(Run());
    EXPECT_EQ(PatchesFiles(), Lines{"SHARD.ini"});
    // Both keys are read back through patchSet, so the new BaseVersion went into the file the
    // archive put in place, next to its ShardName.
    EXPECT_EQ(patchSet.ReadString("Custom", "ShardName", ""), "Brought");
    EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "BaseVersion", 0), 4);
}

TEST_F(AutoUpdateTest, GaugeFollowsTheLastDownload)
{
    SetInstalled(3, 7);
    Offer(4, 8);
    Run();
    // inc.zip is the last download of a run where both offers are newer, so the gauge ends with
    // range 0 to its size and the position at its size.
    const auto size = static_cast<int>(fs::file_size(web.Path("www/inc.zip")));
    EXPECT_EQ(gauge.Minimum(), 0);
    EXPECT_EQ(gauge.Maximum(), size);
    EXPECT_EQ(gauge.Position(), size);
    EXPECT_GT(pumps, 0);
}

TEST_F(AutoUpdateTest, FailedConnectionsEndThePhaseWithAnError)
{
    // FreePort names a port nothing listens on, so connecting is refused.
    const std::string refused = "http://127.0.0.1:" + std::to_string(FreePort()) + "/ostvupdt.inf";
    struct Case {
        const char* name;
        std::string info;
        Lines lines;
        std::string error;  // how it begins: in a player's words, the details on a line of their own
    } cases[] = {
        {"empty Info", "", {"Autopatch_Title", "Autopatch_ReadingVersionInfo"}, "Download failed: no URL"},
        {"refused", refused, {"Autopatch_Title", "Autopatch_ReadingVersionInfo", "Autopatch_ConnectionFailed"},
         "Could not reach the update server 127.0.0.1: connection refused\nDownload of " + refused +
             " failed: no connection ("},
    };
    // Each case clears the box and writes a stale information file, so its lines and the deletion
    // check belong to that case alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.Clear();
        app.Write("Patches/ostvupdt.inf", "stale");
        patchSet.WriteString("AutoUpdate", "Info", c.info);
        try {
            // These failures arrive as Error thrown from Run, not as a result; getting past Run
            // fails the test.
            Run();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // Only the start is compared: the refused case continues with details after "no
            // connection (".
            EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error) << e.what();
        }
        EXPECT_EQ(box.Lines(), c.lines);
        // The stale file is removed even though the request then fails.
        EXPECT_FALSE(app.Exists("Patches/ostvupdt.inf"));  // deleted before the request
    }
}

TEST_F(AutoUpdateTest, UseProxyGoesThroughTheProxyUnlessItsHostIsEmpty)
{
    TinyProxy proxy(web.Root());
    SetInstalled(3, 7);
    Offer(4, 8);
    settings.WriteBool("Connection", "UseProxy", true);
    settings.WriteString("Connection", "Proxy", "127.0.0.1");
    settings.WriteString("Connection", "Port", std::to_string(proxy.Port()));
    // With UseProxy set, the run's messages gain Autopatch_ConfigProxy as their second line, and
    // all three requests appear in tinyproxy's log.
    EXPECT_FALSE(Run());
    Lines want = kBothNewer;
    want.insert(want.begin() + 1, "Autopatch_ConfigProxy");
    EXPECT_EQ(box.Lines(), want);
    // file + 1 drops the leading slash, because Url adds one.
    for (const char* file : {"/ostvupdt.inf", "/base.zip", "/inc.zip"})
        EXPECT_NE(proxy.Log().find(server->Url(file + 1)), std::string::npos) << file << "\n" << proxy.Log();

    // Empty host: direct, even with the environment naming the proxy.
    const std::string logBefore = proxy.Log();
    ::setenv("http_proxy", ("http://127.0.0.1:" + std::to_string(proxy.Port())).c_str(), 1);
    box.Clear();
    // UseProxy is still on but the host is empty: the run must go direct and also ignore the
    // http_proxy set above, so the proxy log stays as it was.
    settings.WriteString("Connection", "Proxy", "");
    // Resets the installed versions so the second run downloads both archives again.
    SetInstalled(3, 7);
    EXPECT_FALSE(Run());
    ::unsetenv("http_proxy");
    EXPECT_EQ(box.Lines(), want);
    EXPECT_EQ(proxy.Log(), logBefore);
}

}  // namespace
