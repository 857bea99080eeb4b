// publish: the archives and information file, fetched by the real auto-update from a
// python3 -m http.server on 127.0.0.1.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "TestServers.h"
#include "TestSupport.h"
#include "mkpatch/Publish.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "settings/PatchSet.h"
#include "update/AutoUpdate.h"
#include "update/Digest.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace ostv::mkpatch {
namespace {

std::string U32(std::uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
    return s;
}

class PublishTest : public ::testing::Test {
protected:
    PublishTest()
    {
        set.Write("S.ini", "[Custom]\r\nShardName=S\r\nIP=s.example,2593\r\nPatchMap=1\r\nPSMap=t1\r\n"
                           "PatchVerdata=1\r\nPSVerdata=v1\r\n");
        set.Write("S_map0.pch", U32(7) + std::string(196, 'a'));
        set.Write("S_Verdata.org", U32(0));
        fs::create_directories(web.Path("www"));
        server.emplace(web.Root() + "www", web.Root());
        fs::create_directories(game.Path("Patches/Backup"));
        // What a player starts with: the set file with the update keys, nothing else.
        game.Write("Patches/S.ini", "[AutoUpdate]\r\nAutoUpdate=1\r\nInfo=" + server->Url("S.inf") + "\r\n");
    }

    bool Publish(bool base = false)
    {
        std::ostringstream log;
        const bool ok = PublishPatchSet({set.Root(), "S", web.Root() + "www", server->Url(""), base}, log);
        published = log.str();
        return ok;
    }

    // Returns the update failure flag.
    bool Update()
    {
        box.Clear();
        IniFile patchSet = OpenPatchSet(game.Root(), "S");
        UpdateEnvironment env{game.Root(), settings, progress, [] {}};
        env.lookupTimeout = 2000ms;
        env.connectTimeout = 2000ms;
        return RunAutoUpdate(env, patchSet);
    }

    std::string Info(const char* key) const
    {
        return IniFile(web.Root() + "www/S.inf").ReadString("AutoUpdate", key, "<missing>");
    }
    std::string Installed(const char* section, const char* key) const
    {
        return IniFile(game.Root() + "Patches/S.ini").ReadString(section, key, "<missing>");
    }

    test::TempDir set, web, game;
    std::optional<test::HttpServer> server;
    IniFile settings{game.Root() + "ostv.ini"};
    test::RecordingView view;
    MessageList box{&view};
    Gauge gauge{&view};
    test::NameTexts texts;
    Progress progress{box, gauge, texts};
    std::string published;
};

TEST_F(PublishTest, TheAutoUpdateInstallsTheSetThenOnlyWhatChanged)
{
    ASSERT_TRUE(Publish()) << published;
    EXPECT_EQ(Info("Version"), "1");
    EXPECT_EQ(Info("BaseVersion"), "1");
    EXPECT_EQ(Info("BaseDataFile"), server->Url("S-base-1.zip"));
    EXPECT_EQ(Info("Datafile"), server->Url("S-1.zip"));
    const std::string base = web.Root() + "www/S-base-1.zip";
    EXPECT_EQ(Info("BaseDataFileSHA256"), Sha256HexOfFile(base));
    EXPECT_EQ(Info("BaseDataFileSize"), std::to_string(fs::file_size(base)));
    EXPECT_EQ(Info("DatafileSize"), std::to_string(fs::file_size(web.Root() + "www/S-1.zip")));
    EXPECT_EQ(Info("DatafileSHA256").size(), 64u);

    EXPECT_FALSE(Update());
    EXPECT_EQ(game.Read("Patches/S_map0.pch"), set.Read("S_map0.pch"));
    EXPECT_EQ(game.Read("Patches/S_Verdata.org"), set.Read("S_Verdata.org"));
    EXPECT_EQ(Installed("Custom", "PSMap"), "t1");
    EXPECT_EQ(Installed("AutoUpdate", "BaseVersion"), "1");
    EXPECT_EQ(Installed("AutoUpdate", "Version"), "1");
    EXPECT_EQ(Installed("AutoUpdate", "Info"), server->Url("S.inf"));

    // A new map patch: only the incremental archive is new, and it holds what changed.
    set.Write("S_map0.pch", U32(8) + std::string(196, 'b'));
    IniFile(set.Root() + "S.ini").WriteString("Custom", "PSMap", "t2");
    ASSERT_TRUE(Publish()) << published;
    EXPECT_NE(published.find("Incremental archive S-2.zip (Version 2): 2 files"), std::string::npos) << published;
    EXPECT_EQ(Info("BaseVersion"), "1");
    EXPECT_FALSE(Update());
    EXPECT_EQ(box.Lines().at(2), "Autopatch_BaseBasePatchAlreadyInstalled");
    EXPECT_EQ(game.Read("Patches/S_map0.pch"), set.Read("S_map0.pch"));
    EXPECT_EQ(Installed("Custom", "PSMap"), "t2");
    EXPECT_EQ(Installed("AutoUpdate", "Version"), "2");
    EXPECT_EQ(Installed("AutoUpdate", "BaseVersion"), "1");

    // --base: a new base archive with the whole set.
    ASSERT_TRUE(Publish(true)) << published;
    EXPECT_EQ(Info("BaseVersion"), "2");
    EXPECT_EQ(Info("Version"), "3");
    EXPECT_FALSE(Update());
    EXPECT_EQ(Installed("AutoUpdate", "BaseVersion"), "2");
    EXPECT_EQ(Installed("AutoUpdate", "Version"), "3");
}

TEST_F(PublishTest, ASetThatCheckFindsErrorsInIsNotPublished)
{
    set.Write("S_map0.pch", U32(9) + std::string(196, 'a') + U32(3) + std::string(196, 'b'));
    EXPECT_FALSE(Publish());
    EXPECT_NE(published.find("block 3 after block 9"), std::string::npos) << published;
    EXPECT_TRUE(fs::is_empty(web.Path("www")));
}

}  // namespace
}  // namespace ostv::mkpatch
