// publish: the archives and information file, fetched by the real auto-update from a
// python3 -m http.server on 127.0.0.1.
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <sstream>

#include "TestServers.h"
#include "TestSupport.h"
#include "mkpatch/CommandLine.h"
#include "mkpatch/Publish.h"
#include "mkpatch/SigningKey.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "settings/PatchSet.h"
#include "update/AutoUpdate.h"
#include "update/Digest.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace ostv::mkpatch {
namespace {

// Each map patch record in these tests is this 4-byte block number followed by 196 bytes, as the
// check message for U32(9) and U32(3) shows.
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
        // The set turns on map and verdata patching with tags t1 and v1; later steps change PSMap
        // to t2 to see the new tag installed.
        set.Write("S.ini", "[Custom]\r\nShardName=S\r\nIP=s.example,2593\r\nPatchMap=1\r\nPSMap=t1\r\n"
                           "PatchVerdata=1\r\nPSVerdata=v1\r\n");
        // One map record, for block 7.
        set.Write("S_map0.pch", U32(7) + std::string(196, 'a'));
        // Verdata holding only a zero count.
        set.Write("S_Verdata.org", U32(0));
        fs::create_directories(web.Path("www"));
        // The server serves the www directory that publishing writes into; it is held in an
        // optional so it can be built after the directories exist.
        server.emplace(web.Root() + "www", web.Root());
        fs::create_directories(game.Path("Patches/Backup"));
        // What a player starts with: the set file with the update keys, nothing else.
        game.Write("Patches/S.ini", "[AutoUpdate]\r\nAutoUpdate=1\r\nInfo=" + server->Url("S.inf") + "\r\n");
    }

    // Publishes into www under the server's base URL and keeps the log in `published`, so failing
    // assertions can print it.
    bool Publish(bool base = false, const std::string& signingKey = "", bool newKey = false)
    {
        std::ostringstream log;
        const bool ok =
            PublishPatchSet({set.Root(), "S", web.Root() + "www", server->Url(""), base, signingKey, newKey}, log);
        published = log.str();
        return ok;
    }

    // Returns the update failure flag.
    bool Update()
    {
        // Cleared first, so indexes into box.Lines() count from this update alone.
        box.Clear();
        // The player's set file is reread on each call, so the keys the previous update wrote are
        // seen.
        IniFile patchSet = OpenPatchSet(GameDirectory(game.Root()), "S");
        UpdateEnvironment env{GameDirectory(game.Root()), settings, progress, [] {}};
        // Short timeouts make a local server that does not answer fail the test quickly.
        env.lookupTimeout = 2000ms;
        env.connectTimeout = 2000ms;
        return RunAutoUpdate(env, patchSet, ReadPatchSetUpdate(patchSet));
    }

    // Absent keys read as "<missing>", so a test can tell a key that is not there from an empty
    // value.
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
    // Global settings of the game directory; the signed test reads the pinned public key from
    // here.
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
    // The first publish makes both a base archive and an incremental archive at version 1.
    ASSERT_TRUE(Publish()) << published;
    EXPECT_EQ(Info("Version"), "1");
    EXPECT_EQ(Info("BaseVersion"), "1");
    EXPECT_EQ(Info("BaseDataFile"), server->Url("S-base-1.zip"));
    EXPECT_EQ(Info("Datafile"), server->Url("S-1.zip"));
    const std::string base = web.Root() + "www/S-base-1.zip";
    EXPECT_EQ(Info("BaseDataFileSHA256"), Sha256HexOfFile(base));
    EXPECT_EQ(Info("BaseDataFileSize"), std::to_string(fs::file_size(base)));
    EXPECT_EQ(Info("DatafileSize"), std::to_string(fs::file_size(web.Root() + "www/S-1.zip")));
    // Only the length is checked: a SHA-256 is 64 hex digits.
    EXPECT_EQ(Info("DatafileSHA256").size(), 64u);

    // Update returns the failure flag, so false means the update succeeded.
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
    // The two files are the changed map patch and the set file with its new PSMap tag.
    EXPECT_NE(published.find("Incremental archive S-2.zip (Version 2): 2 files"), std::string::npos) << published;
    EXPECT_EQ(Info("BaseVersion"), "1");
    EXPECT_FALSE(Update());
    // The third message line shows the base archive was skipped, since base version 1 is already
    // installed.
    EXPECT_EQ(box.Lines().at(2), "Autopatch_BaseBasePatchAlreadyInstalled");
    EXPECT_EQ(game.Read("Patches/S_map0.pch"), set.Read("S_map0.pch"));
    EXPECT_EQ(Installed("Custom", "PSMap"), "t2");
    EXPECT_EQ(Installed("AutoUpdate", "Version"), "2");
    EXPECT_EQ(Installed("AutoUpdate", "BaseVersion"), "1");

    // --base: a new base archive with the whole set.
    ASSERT_TRUE(Publish(true)) << published;
    // --base starts base version 2, while the incremental version keeps climbing, to 3.
    EXPECT_EQ(Info("BaseVersion"), "2");
    EXPECT_EQ(Info("Version"), "3");
    EXPECT_FALSE(Update());
    EXPECT_EQ(Installed("AutoUpdate", "BaseVersion"), "2");
    EXPECT_EQ(Installed("AutoUpdate", "Version"), "3");
}

// One entry of an archive, as a player's unpacking gets it.
std::string EntryOf(const std::string& archivePath, const char* name)
{
    int error = 0;
    // Returns a marker string when the archive cannot be opened, so the comparison fails with a
    // readable value.
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return "<no archive>";
    std::string bytes;
    zip_stat_t st;
    if (zip_stat(archive, name, 0, &st) == 0) {
        bytes.resize(st.size);
        zip_file_t* f = zip_fopen(archive, name, 0);
        // A failed open or a short read turns the bytes into a marker; an absent entry leaves them
        // empty.
        if (!f || zip_fread(f, bytes.data(), st.size) != static_cast<zip_int64_t>(st.size))
            bytes = "<unreadable>";
        if (f)
            zip_fclose(f);
    }
    // zip_discard closes the archive without writing anything back.
    zip_discard(archive);
    return bytes;
}

// Sha256HexOfFile takes a path, so the bytes go to a scratch file first; each call overwrites the
// same file.
std::string Sha256Of(const test::TempDir& dir, const std::string& bytes)
{
    dir.Write("hashed", bytes);
    return Sha256HexOfFile(dir.Root() + "hashed");
}

TEST_F(PublishTest, SignedPublishesKeepAPinnedPlayerUpdating)
{
    test::TempDir keys;
    std::ostringstream log;
    // Writes a key pair into k; the first 64 characters of the .pub file are the public key
    // compared below.
    GenerateKeyFiles(keys.Root() + "k", log);
    const std::string keyFile = keys.Root() + "k/ostv-signing.key";
    const std::string publicKey = keys.Read("k/ostv-signing.pub").substr(0, 64);
#ifndef _WIN32
    // On POSIX systems the private key file may be read and written by its owner only.
    EXPECT_EQ(fs::status(keys.Path("k/ostv-signing.key")).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
#endif
    // Generating into a directory that already holds a key throws rather than overwrite it.
    EXPECT_THROW(GenerateKeyFiles(keys.Root() + "k", log), Error) << "a key is never replaced";
    EXPECT_EQ(SigningKey::Read(keyFile).PublicKeyHex(), publicKey);

    ASSERT_TRUE(Publish(false, keyFile)) << published;
    const std::string inf = web.Read("www/S.inf");
    EXPECT_EQ(Info("PublicKey"), publicKey);
    const std::string sig = web.Read("www/S.inf.sig");
    // 128 hex digits, the 64 bytes of an Ed25519 signature, plus one trailing character.
    ASSERT_EQ(sig.size(), 129u);
    // The signature covers the exact bytes of S.inf as served.
    EXPECT_TRUE(VerifyEd25519(publicKey, BytesOfHex(sig.substr(0, 128)), inf));
    // Every file of the set by its hash: the set file as the archive carries it.
    const IniFile info(web.Root() + "www/S.inf");
    EXPECT_EQ(info.ReadString("SetFiles", "S_map0.pch", ""), Sha256HexOfFile(set.Root() + "S_map0.pch"));
    EXPECT_EQ(info.ReadString("SetFiles", "S_Verdata.org", ""), Sha256HexOfFile(set.Root() + "S_Verdata.org"));
    // The S.ini hash comes from the copy inside S-1.zip, the one a player unpacks.
    EXPECT_EQ(info.ReadString("SetFiles", "S.ini", ""), Sha256Of(keys, EntryOf(web.Root() + "www/S-1.zip", "S.ini")));
    EXPECT_FALSE(Update());
    // The pin lands in the player's global settings, not in the set file.
    EXPECT_EQ(settings.ReadString("AutoUpdate", "SPublicKey", ""), publicKey) << "the key is pinned";

    // The next publish signs again: the pinned player goes on updating.
    set.Write("S_map0.pch", U32(8) + std::string(196, 'b'));
    IniFile(set.Root() + "S.ini").WriteString("Custom", "PSMap", "t2");
    ASSERT_TRUE(Publish(false, keyFile)) << published;
    EXPECT_EQ(IniFile(web.Root() + "www/S.inf").ReadString("SetFiles", "S_map0.pch", ""),
              Sha256HexOfFile(set.Root() + "S_map0.pch"));
    EXPECT_FALSE(Update());
    EXPECT_EQ(Installed("AutoUpdate", "Version"), "2");
    EXPECT_EQ(game.Read("Patches/S_map0.pch"), set.Read("S_map0.pch"));

    // Unsigned, or with another key, it would lock the pinned player out: refused.
    const std::string before = web.Read("www/S.inf");
    // An unsigned publish of a set already published signed fails, and the log gives the reason.
    EXPECT_FALSE(Publish());
    EXPECT_NE(published.find("was published signed"), std::string::npos) << published;
    GenerateKeyFiles(keys.Root() + "other", log);
    const std::string otherKey = keys.Root() + "other/ostv-signing.key";
    // A different key is refused too unless newKey is given; the log points to --new-key.
    EXPECT_FALSE(Publish(false, otherKey));
    EXPECT_NE(published.find("--new-key"), std::string::npos) << published;
    // Neither refused publish touched the information file or its signature.
    EXPECT_EQ(web.Read("www/S.inf"), before);
    EXPECT_TRUE(VerifyEd25519(publicKey, BytesOfHex(web.Read("www/S.inf.sig").substr(0, 128)), before));
    EXPECT_FALSE(Update()) << "still signed by the pinned key";

    // With newKey the other key signs, and its public key replaces the published one.
    ASSERT_TRUE(Publish(false, otherKey, true)) << published;
    EXPECT_EQ(Info("PublicKey"), SigningKey::Read(otherKey).PublicKeyHex());
    // The player still pins the first key, so the update throws instead of returning the failure
    // flag.
    EXPECT_THROW(Update(), Error) << "the pinned player refuses the new key until the pin is removed";
}

TEST_F(PublishTest, AnUnsignedPublishListsTheSetFilesAndLeavesNoSignature)
{
    // A stale signature is placed first, so the test shows that an unsigned publish removes it.
    web.Write("www/S.inf.sig", "stale");
    ASSERT_TRUE(Publish()) << published;
    EXPECT_EQ(Info("PublicKey"), "<missing>");
    EXPECT_FALSE(web.Exists("www/S.inf.sig"));
    EXPECT_EQ(IniFile(web.Root() + "www/S.inf").ReadString("SetFiles", "S_map0.pch", ""),
              Sha256HexOfFile(set.Root() + "S_map0.pch"));
}

TEST_F(PublishTest, KeyFilesAndBaseAddressesTheCommandLineRefuses)
{
    test::TempDir keys;
    // A file with only a 64-digit public key, one with 128 digits of '1', and an absent path must
    // each fail to load.
    keys.Write("public-only", std::string(64, 'a') + "\n");
    std::string damaged(128, '1');
    keys.Write("damaged", damaged + "\n");
    for (const char* file : {"public-only", "damaged", "missing"})
        EXPECT_THROW(SigningKey::Read(keys.Root() + file), Error) << file;

    // Each address comes with the exit status RunCommandLine must give: 2 for a refused address, 1
    // for an accepted address whose publish then fails.
    const struct {
        const char* url;
        int status;
    } cases[] = {
        {"ftp://s.example/patches", 2},
        {"file:///srv/www", 2},
        {"s.example/patches", 2},
        {"https://", 2},
        {"http://s.example/my patches", 2},
        {"HTTPS://s.example/patches", 1},  // accepted; the publish then fails for the missing --out
    };
    for (const auto& k : cases) {
        std::ostringstream out, err;
        // --out names a directory that does not exist, so even an accepted address ends in a
        // failed publish.
        const int status = RunCommandLine(
            {"publish", "--set", set.Root(), "S", "--out", web.Root() + "nowhere", "--base-url", k.url}, out, err);
        EXPECT_EQ(status, k.status) << k.url << ": " << err.str();
    }
}

TEST_F(PublishTest, ASetThatCheckFindsErrorsInIsNotPublished)
{
    // Two records, block 9 then block 3: the check rejects the descending order.
    set.Write("S_map0.pch", U32(9) + std::string(196, 'a') + U32(3) + std::string(196, 'b'));
    EXPECT_FALSE(Publish());
    EXPECT_NE(published.find("block 3 after block 9"), std::string::npos) << published;
    // A rejected set writes nothing into the output directory.
    EXPECT_TRUE(fs::is_empty(web.Path("www")));
}

}  // namespace
}  // namespace ostv::mkpatch
