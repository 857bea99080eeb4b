// The update against hostile and unreliable servers: bounds, the player's stop, verified
// archives and signed information files, resumed downloads.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>

#include "AutoUpdateFixture.h"
#include "launch/Launch.h"
#include "platform/Error.h"
#include "platform/Paths.h"
#include "update/Digest.h"
#include "update/HttpClient.h"
#include "update/VerifiedSetFiles.h"
#include "update/ZipExtractor.h"

namespace fs = std::filesystem;
using namespace ostv;
using namespace ostv::test;

namespace {

// Draws one Mersenne Twister value per byte and keeps its low 8 bits, so a seed always yields the
// same bytes. The resume test relies on this: seed 1 rebuilds the identical 400000-byte payload,
// and seed 2 gives a different one.
std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Writes two lowercase digits per byte, high nibble first. For example, byte 0xAB becomes "ab",
// and a 32-byte digest becomes 64 characters.
std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[32];
    unsigned int len = sizeof digest;
    // EVP_Digest computes the hash in one call and sets len to the digest length, which is 32 for
    // SHA-256.
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
    return Hex(std::string(reinterpret_cast<char*>(digest), len));
}

// An Ed25519 key pair, as a shard operator would make it.
class SigningKey {
public:
    SigningKey()
    {
        // Each instance generates its own key pair, so two SigningKey objects never share a key.
        // The context is freed by its unique_ptr on every path, including the throw, and key_
        // takes ownership only after keygen succeeded.
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                        &EVP_PKEY_CTX_free);
        EVP_PKEY* k = nullptr;
        if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1 || EVP_PKEY_keygen(ctx.get(), &k) != 1)
            throw std::runtime_error("no Ed25519 key");
        key_.reset(k);
    }

    std::string PublicHex() const
    {
        unsigned char raw[32];
        std::size_t len = sizeof raw;
        // The raw Ed25519 public key is 32 bytes. Its 64 hex digits are the form written after
        // PublicKey= and later compared with the pinned SHARDPublicKey.
        EVP_PKEY_get_raw_public_key(key_.get(), raw, &len);
        return Hex(std::string(reinterpret_cast<char*>(raw), len));
    }

    std::string Sign(const std::string& message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        unsigned char sig[64];
        std::size_t len = sizeof sig;
        // Ed25519 signs the whole message in one pass, which is why no digest is passed to
        // EVP_DigestSignInit. The result is the raw 64-byte signature, which tests write either as
        // binary or as hex.
        if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key_.get()) != 1 ||
            EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char*>(message.data()),
                           message.size()) != 1)
            throw std::runtime_error("cannot sign");
        return std::string(reinterpret_cast<char*>(sig), len);
    }

private:
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_{nullptr, &EVP_PKEY_free};
};

// Every file under a directory with its bytes.
std::map<std::string, std::string> Snapshot(const TempDir& dir)
{
    std::map<std::string, std::string> out;
    // Each entry is keyed by its path relative to the root with '/' separators. Directories map to
    // "<dir>", so an added empty directory also changes the snapshot.
    for (const auto& e : fs::recursive_directory_iterator(dir.Root()))
        out[fs::relative(e.path(), dir.Root()).generic_string()] =
            e.is_regular_file() ? dir.Read(fs::relative(e.path(), dir.Root()).generic_string()) : "<dir>";
    return out;
}

// The same client directory, with an edge server for the hostile answers and the ranges.
class UpdateHardeningTest : public AutoUpdateTest {
protected:
    UpdateHardeningTest() : edge(web.Root(), false, web.Root() + "www")
    {
        // Points the patch set's Info at the edge server, so every test fetches its information
        // file through it unless a case rewrites Info.
        patchSet.WriteString("AutoUpdate", "Info", edge.Url("files/ostvupdt.inf"));
    }

    // Installed 0/7; offered: the incremental version 8 from `datafile`, and `extra` lines.
    std::string OfferIncremental(const std::string& datafile, const std::string& extra = "")
    {
        SetInstalled(0, 7);
        // The text is returned exactly as served, so a signature over it covers the bytes the
        // client downloads. Callers must end each line of `extra` with "\r\n" themselves.
        const std::string text = "[AutoUpdate]\r\nVersion=8\r\nBaseVersion=0\r\nDatafile=" + datafile + "\r\n" + extra;
        web.Write("www/ostvupdt.inf", text);
        return text;
    }

    // Hashes the file as the server holds it, which is the value the tests announce as
    // DatafileSHA256.
    std::string WebSha256(const std::string& name) const { return Sha256HexOfFile(web.Root() + "www/" + name); }

    // Returns the message of the Error that Run throws. A run that returns without throwing
    // records a failure and yields "", which then also fails every caller's find check. Exceptions
    // of other types propagate.
    std::string ErrorOfRun()
    {
        try {
            Run();
        } catch (const Error& e) {
            return e.what();
        }
        ADD_FAILURE() << "no error";
        return {};
    }

    // Serves the URLs built with Url(): files/ maps to the web directory's files, and the paths
    // endless, trickle, cut/<n>/ and status/<code>/ give the answers the cases below expect.
    EdgeServer edge;
};

TEST_F(UpdateHardeningTest, EndlessAndCrawlingTransfersFailWithinTheirBounds)
{
    struct Case {
        const char* name;
        // Each case rewrites Info, MaxArchiveSize and all three [Connection] values, so no setting
        // from an earlier case carries over.
        std::string info;          // "" keeps the served information file
        std::string datafile;
        std::string patchSetBound;  // MaxArchiveSize in the patch set file
        std::string extra;          // more lines of the information file
        const char* stallSeconds;   // [Connection] of ostv.ini; null: not set
        const char* minimumSpeed;
        const char* infoTimeLimit;
        std::string error;
    } cases[] = {
        {"endless information file", edge.Url("endless"), "", "", "", nullptr, nullptr, nullptr,
         "larger than 65536 bytes"},
        {"endless archive", "", edge.Url("endless"), "1000000", "", nullptr, nullptr, nullptr,
         "larger than 1000000 bytes"},
        {"archive over its bound from the information file", "", edge.Url("files/inc.zip"), "",
         "MaxArchiveSize=100\r\n", nullptr, nullptr, nullptr, "larger than 100 bytes"},
        {"archive over its announced size", "", edge.Url("files/inc.zip"), "", "DatafileSize=10\r\n", nullptr,
         nullptr, nullptr, "larger than 10 bytes"},
        {"one byte per second", "", edge.Url("trickle"), "", "", "2", "10", nullptr,
         "less than 10 bytes per second for 2 s"},
        // Fast enough for the stall bound, too slow for the information file's time limit.
        {"information file over its time limit", edge.Url("trickle"), "", "", "", "100", "1", "2",
         "no complete answer within 2 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.Clear();
        OfferIncremental(c.datafile, c.extra);
        // An empty info falls back to the regular information file, so the archive cases still
        // fetch a valid one.
        patchSet.WriteString("AutoUpdate", "Info", c.info.empty() ? edge.Url("files/ostvupdt.inf") : c.info);
        patchSet.WriteString("AutoUpdate", "MaxArchiveSize", c.patchSetBound);
        // A null pointer is written as "", which clears the value an earlier case set.
        settings.WriteString("Connection", "StallSeconds", c.stallSeconds ? c.stallSeconds : "");
        settings.WriteString("Connection", "MinimumSpeed", c.minimumSpeed ? c.minimumSpeed : "");
        settings.WriteString("Connection", "InfoTimeLimit", c.infoTimeLimit ? c.infoTimeLimit : "");
        const std::string error = ErrorOfRun();
        // The message must name the bound that was hit. MaxArchiveSize=100 from the information
        // file applies even though the patch set sets no bound, and an announced DatafileSize=10
        // also caps the download at 10 bytes.
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Nothing of the transfer is left: no validator came, so no part is kept.
        EXPECT_EQ(PatchesFiles(), Lines{"SHARD.ini"});
        // A failed transfer leaves the installed version at 7.
        EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 7);
    }
}

TEST_F(UpdateHardeningTest, AStopDuringASlowTransferEndsTheLaunchWithoutChangingAnyFile)
{
    settings.WriteString("Clients", "Client#0Patch", "SHARD");
    // Client 0 uses the SHARD set, and client.exe exists so the launch could start it if the
    // update let it go on.
    settings.WriteString("Clients", "Client#0Client", app.Root() + "client.exe");
    app.Write("client.exe", "");
    // If the launch wrote the login file, this old value would change and the snapshot comparison
    // would catch it.
    app.Write("login.cfg", "LoginServer=old\r\n");
    OfferIncremental(edge.Url("trickle"));
    const auto before = Snapshot(app);

    int started = 0;
    // Because of the short-circuit, calls made before the gauge moves do not count. Once bytes
    // have arrived, calls 1 to 3 return false and call 4 returns true, so the stop lands
    // mid-transfer rather than before the first byte.
    stopWhen = [&] { return gauge.Position() > 0 && ++started > 3; };  // a few bytes in
    bool clientStarted = false;
    // The update step runs the real RunAutoUpdate, and the last callback only records that the
    // client would have been started.
    Launcher launcher(LaunchEnvironment{GameDirectory(app.Root()), settings, progress,
                                        [&](IniFile& set, const PatchSetUpdate& update) { return RunAutoUpdate(Environment(), set, update); },
                                        [] { return false; }, [&](const std::string&) { clientStarted = true; }});
    try {
        // A stop must surface as an Error whose message contains "stopped", not as a normal
        // return.
        launcher.Run(0);
        ADD_FAILURE() << "not stopped";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("stopped"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(clientStarted);
    EXPECT_FALSE(launcher.Running());
    // Compares everything under the application directory, so no partial download or rewritten
    // file may remain.
    EXPECT_EQ(Snapshot(app), before);
}

TEST_F(UpdateHardeningTest, AnnouncedSizeAndHashAreCheckedBeforeUnpacking)
{
    // The wrong-size case announces one byte more than this. For example, if inc.zip is 300 bytes,
    // DatafileSize=301 is announced.
    const std::string size = std::to_string(fs::file_size(web.Path("www/inc.zip")));
    // The 64 'a' digits form a well-formed but wrong hash, so the check reaches the comparison. By
    // contrast, "12ab" in the "hash no hash" case fails the format check first.
    const std::string wrongHash(64, 'a');
    struct Case {
        const char* name;
        std::string extra;
        std::string reason;  // "" for an archive that passes
    } cases[] = {
        {"both right", "DatafileSize=" + size + "\r\nDatafileSHA256=" + ToUpperAscii(WebSha256("inc.zip")) + "\r\n", ""},
        {"wrong hash", "DatafileSHA256=" + wrongHash + "\r\n", "where the update information announces " + wrongHash},
        {"wrong size", "DatafileSize=" + std::to_string(std::stoi(size) + 1) + "\r\n", "bytes where the update"},
        {"hash no hash", "DatafileSHA256=12ab\r\n", "DatafileSHA256 is no SHA-256"},
        {"size no number", "DatafileSize=12 kB\r\n", "DatafileSize is no number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.Clear();
        OfferIncremental(edge.Url("files/inc.zip"), c.extra);
        // Run returns true when the update failed.
        const bool failed = Run();
        EXPECT_EQ(failed, !c.reason.empty());
        if (c.reason.empty()) {
            // The last box line is the closing one, so the unpacking verdict is second to last.
            EXPECT_EQ(box.Lines().end()[-2], "Autopatch_DecompessionSuccessfull");
            EXPECT_EQ(PatchesFiles(), (Lines{"SHARD.ini", "SHARD_Multi.pch"}));
            // Removed so that the next case starts from the same Patches contents.
            fs::remove(app.Path("Patches/SHARD_Multi.pch"));
        } else {
            // Guards end()[-3], which needs the failure line, the reason and the closing line.
            ASSERT_GE(box.Lines().size(), 3u);
            EXPECT_EQ(box.Lines().end()[-3], "Autopatch_DecompessionUnSuccessfull");
            EXPECT_NE(box.Lines().end()[-2].find(c.reason), std::string::npos) << box.Lines().end()[-2];
            // Deleted, so that the next launch fetches it again.
            EXPECT_EQ(PatchesFiles(), Lines{"SHARD.ini"});
            EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 7);
        }
    }
}

TEST_F(UpdateHardeningTest, TheFirstSignedUpdatePinsItsKeyAndOnlyThatKeyIsTrustedLater)
{
    const SigningKey key, other;
    // Writes the raw binary signature beside the information file.
    auto signAs = [&](const SigningKey& k, const std::string& info) { web.Write("www/ostvupdt.inf.sig", k.Sign(info)); };

    // No key anywhere: no signature is asked for.
    OfferIncremental(edge.Url("files/inc.zip"));
    // Run returns false on success.
    EXPECT_FALSE(Run());
    // With no PublicKey line and nothing pinned, nothing gets pinned.
    EXPECT_EQ(settings.ReadString("AutoUpdate", "SHARDPublicKey", ""), "");

    // The information file names its key and is signed by it: pinned once the phase succeeded.
    signAs(key, OfferIncremental(edge.Url("files/inc.zip"), "PublicKey=" + key.PublicHex() + "\r\n"));
    EXPECT_FALSE(Run());
    // The key is pinned in the settings under the set's name.
    EXPECT_EQ(settings.ReadString("AutoUpdate", "SHARDPublicKey", ""), key.PublicHex());
    // OfferIncremental resets the installed version to 7 every time, so each later Run starts from
    // 7 again.
    EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 8);

    // The pinned key alone suffices; the signature may be given in hexadecimal.
    const std::string plain = OfferIncremental(edge.Url("files/inc.zip"));
    // A hex signature with a trailing newline must also be accepted.
    web.Write("www/ostvupdt.inf.sig", Hex(key.Sign(plain)) + "\n");
    box.Clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(box.Lines().end()[-2], "Autopatch_DecompessionSuccessfull");
    // Leaves only SHARD.ini in Patches, which each failing case below expects.
    fs::remove(app.Path("Patches/SHARD_Multi.pch"));

    struct Case {
        const char* name;
        std::function<void()> serve;
        std::string error;
    } cases[] = {
        {"signature over other bytes",
         [&] {
             OfferIncremental(edge.Url("files/inc.zip"));
             signAs(key, "something else");
         },
         "does not match its signature"},
        {"changed key, signed by it",
         [&] { signAs(other, OfferIncremental(edge.Url("files/inc.zip"), "PublicKey=" + other.PublicHex() + "\r\n")); },
         "other than the one pinned"},
        {"the pinned key's own signature under another key's name",
         [&] { signAs(key, OfferIncremental(edge.Url("files/inc.zip"), "PublicKey=" + other.PublicHex() + "\r\n")); },
         "other than the one pinned"},
        {"unsigned",
         [&] {
             OfferIncremental(edge.Url("files/inc.zip"));
             fs::remove(web.Path("www/ostvupdt.inf.sig"));
         },
         "is not signed"},
        {"signed by another key",
         [&] { signAs(other, OfferIncremental(edge.Url("files/inc.zip"))); },
         "does not match its signature"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        const std::string error = ErrorOfRun();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // A refused information file installs nothing.
        EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 7);
        EXPECT_EQ(PatchesFiles(), Lines{"SHARD.ini"});
        // The pin never changes after a refusal.
        EXPECT_EQ(settings.ReadString("AutoUpdate", "SHARDPublicKey", ""), key.PublicHex());
    }
}

TEST_F(UpdateHardeningTest, ADownloadCutShortIsResumedIntoTheSameArchive)
{
    // Random bytes hardly compress, so the archive is far larger than the 100000 bytes at which
    // the first download is cut.
    ZipWithPython(web.Root() + "www/big.zip", {{"SHARD_Map.pch", RandomBytes(400000, 1), 1, 0, true}});
    struct Case {
        const char* name;
        bool changeFile;   // the server's file changes between the launches
        bool plainServer;  // the second launch asks a server without ranges
        bool resumed;
    } cases[] = {
        {"resumed", false, false, true},
        {"file changed", true, false, false},
        {"no ranges", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string logBefore = edge.Log();
        OfferIncremental(edge.Url("cut/100000/big.zip"));
        // The cut download fails and names the archive. Its first 100000 bytes stay as
        // ostvupdt.zip.part, with the .etag file beside it.
        EXPECT_NE(ErrorOfRun().find("big.zip"), std::string::npos);
        EXPECT_EQ(PatchesFiles(), (Lines{"SHARD.ini", "ostvupdt.zip.part", "ostvupdt.zip.part.etag"}));
        EXPECT_EQ(fs::file_size(app.Path("Patches/ostvupdt.zip.part")), 100000u);

        // The changed file uses seed 2 and 300000 bytes, so the kept 100000 bytes no longer belong
        // to the served archive.
        const std::string content = c.changeFile ? RandomBytes(300000, 2) : RandomBytes(400000, 1);
        if (c.changeFile)
            ZipWithPython(web.Root() + "www/big.zip", {{"SHARD_Map.pch", content, 1, 0, true}});
        // The hash proves the archive whole.
        OfferIncremental(c.plainServer ? server->Url("big.zip") : edge.Url("files/big.zip"),
                         "DatafileSHA256=" + WebSha256("big.zip") + "\r\n");
        EXPECT_FALSE(Run()) << ::testing::PrintToString(box.Lines());
        EXPECT_EQ(app.Read("Patches/SHARD_Map.pch"), content);
        EXPECT_EQ(PatchesFiles(), (Lines{"SHARD.ini", "SHARD_Map.pch"}));
        const std::string log = edge.Log().substr(logBefore.size());
        EXPECT_EQ(log.find("range bytes=100000-") != std::string::npos, !c.plainServer) << log;
        // The gauge ends full after a resume as well, so it counts the kept bytes.
        EXPECT_EQ(gauge.Position(), gauge.Maximum());

        fs::remove(app.Path("Patches/SHARD_Map.pch"));
        // Restores the seed-1 archive so the next case cuts the same file.
        if (c.changeFile)
            ZipWithPython(web.Root() + "www/big.zip", {{"SHARD_Map.pch", RandomBytes(400000, 1), 1, 0, true}});
        (void)c.resumed;
    }
}

TEST_F(UpdateHardeningTest, ErrorStatusesAreFailuresAndNothingOfTheirPagesIsKept)
{
    struct Case {
        const char* name;
        std::string info;  // "" keeps the served information file
        std::string datafile;
        std::string line;
    } cases[] = {
        {"information file 404", edge.Url("status/404/ostvupdt.inf"), "", "status 404 Not Found"},
        {"information file 500", edge.Url("status/500/ostvupdt.inf"), "", "status 500 Internal Server Error"},
        {"archive 404", "", edge.Url("status/404/inc.zip"), "status 404 Not Found"},
        {"archive 500", "", edge.Url("status/500/inc.zip"), "status 500 Internal Server Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.Clear();
        // Exactly one of the two URLs points at a status path, and the other stays valid.
        OfferIncremental(c.datafile.empty() ? edge.Url("files/inc.zip") : c.datafile);
        patchSet.WriteString("AutoUpdate", "Info", c.info.empty() ? edge.Url("files/ostvupdt.inf") : c.info);
        EXPECT_TRUE(Run());
        const Lines& lines = box.Lines();
        ASSERT_GE(lines.size(), 2u);
        // The closing line still comes after a failed status.
        EXPECT_EQ(lines.back(), "Autopatch_Feet");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Autopatch_DownloadSuccessfull"), 0);
        const std::string url = c.info.empty() ? c.datafile : c.info;
        // The message names the exact URL and the status line.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "The update server answered " + url + " with " + c.line),
                  lines.end())
            << ::testing::PrintToString(lines);
        // Nothing of the error page body is saved in Patches.
        EXPECT_EQ(PatchesFiles(), Lines{"SHARD.ini"});
        EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 7);
    }

    // A part kept from an earlier launch stays for a later one.
    app.Write("Patches/ostvupdt.zip.part", "the beginning");
    app.Write("Patches/ostvupdt.zip.part.etag", "\"v1\"");
    OfferIncremental(edge.Url("status/503/inc.zip"));
    EXPECT_TRUE(Run());
    EXPECT_EQ(app.Read("Patches/ostvupdt.zip.part"), "the beginning");
    EXPECT_EQ(app.Read("Patches/ostvupdt.zip.part.etag"), "\"v1\"");
}

TEST_F(UpdateHardeningTest, AnArchiveWritesOnlyItsOwnSetsFilesAndFilesNoOtherSetOwns)
{
    // OTHER is a set with its own file, and SHARD_X is a set whose name starts with SHARD.
    app.Write("Patches/OTHER.ini", "[Custom]\r\nIP=other.example\r\n");
    app.Write("Patches/OTHER_map0.pch", "other map");
    app.Write("Patches/SHARD_X.ini", "");
    // THIRD has no set file; its name is known only through the client profile.
    settings.WriteString("Clients", "Client#0Patch", "THIRD");  // a set known by its profile alone
    // Expected outcomes: shard_Multi.pch is SHARD's despite its case and directory. SHARD_Xmas.txt
    // stays SHARD's because SHARD_X owns only names starting "SHARD_X_". readme.txt belongs to no
    // set. The other entries belong to other sets or are another set's file.
    ZipWithPython(web.Root() + "www/inc.zip", {{"SHARD_Map.pch", "own"},
                                              {"sub/shard_Multi.pch", "own, in any case"},
                                              {"SHARD_Xmas.txt", "own: SHARD_X's files start SHARD_X_"},
                                              {"readme.txt", "no set's"},
                                              {"other.INI", "planted"},
                                              {"x/OTHER_map0.pch", "planted"},
                                              {"THIRD_statics0.pch", "planted"},
                                              {"SHARD_X_map0.pch", "planted"},
                                              {"NEW.ini", "planted"}});
    OfferIncremental(edge.Url("files/inc.zip"));
    EXPECT_FALSE(Run());
    // Extracted files keep the entry's spelling (shard_Multi.pch) and lose its directory.
    EXPECT_EQ(PatchesFiles(), (Lines{"OTHER.ini", "OTHER_map0.pch", "SHARD.ini", "SHARD_Map.pch", "SHARD_X.ini",
                                     "SHARD_Xmas.txt", "readme.txt", "shard_Multi.pch"}));
    EXPECT_EQ(app.Read("Patches/OTHER.ini"), "[Custom]\r\nIP=other.example\r\n");
    EXPECT_EQ(app.Read("Patches/OTHER_map0.pch"), "other map");
    // The five lines before the closing one are the skip messages, in archive order.
    const Lines skipped(box.Lines().end() - 6, box.Lines().end() - 1);
    EXPECT_EQ(skipped, (Lines{"Skipped other.INI: a file of the patch set OTHER, not of SHARD",
                              "Skipped x/OTHER_map0.pch: a file of the patch set OTHER, not of SHARD",
                              "Skipped THIRD_statics0.pch: a file of the patch set THIRD, not of SHARD",
                              "Skipped SHARD_X_map0.pch: a file of the patch set SHARD_X, not of SHARD",
                              "Skipped NEW.ini: the patch set file of another set than SHARD"}));
}

// A pinned set's signed information file lists the set's files; every launch holds them to it.
TEST_F(UpdateHardeningTest, APinnedSetsFilesAreHeldToItsSignedListAtEveryLaunch)
{
    const SigningKey key;
    // This set file is inside the archive, so the update replaces SHARD.ini with it and then
    // writes its own version into it.
    const std::string published = "[Custom]\r\nShardName=Signed\r\nPatchMulti=1\r\nPSMulti=7\r\n"
                                  "[AutoUpdate]\r\nAutoUpdate=1\r\nInfo=" + edge.Url("files/ostvupdt.inf") +
                                  "\r\nBaseVersion=0\r\nVersion=0\r\n";
    ZipWithPython(web.Root() + "www/inc.zip", {{"SHARD.ini", published}, {"SHARD_Multi.pch", "signed multi"}});
    // Serves an information file that names the key, carries the given [SetFiles] section and is
    // signed by the key.
    auto publish = [&](const std::string& setFiles) {
        web.Write("www/ostvupdt.inf.sig",
                  key.Sign(OfferIncremental(edge.Url("files/inc.zip"), "PublicKey=" + key.PublicHex() + "\r\n" + setFiles)));
    };
    auto listOf = [&](const std::string& multi) {
        // Lists the hashes of SHARD.ini as published and of the given multi content. An archive
        // whose multi differs therefore fails the list.
        return "[SetFiles]\r\nSHARD.ini=" + Sha256Hex(published) + "\r\nSHARD_Multi.pch=" + Sha256Hex(multi) + "\r\n";
    };
    const GameDirectory dir(app.Root());

    // The launch installs nothing here (the group is installed), so its check alone decides.
    settings.WriteString("Clients", "Client#0Patch", "SHARD");
    settings.WriteString("Custom", "PSMulti", "7");
    // Existing backups let the launch treat the group as already saved.
    app.Write("Patches/Backup/multi.mul", "");  // saved before
    app.Write("Patches/Backup/multi.idx", "");
    for (const char* sw : {"WriteLogin", "WriteConfig", "RunClient"})
        settings.WriteBool("Custom", sw, false);
    // The last callback hands CheckPinnedSetFiles the set and the files the launch will read, so
    // the launch's verdict comes from the kept signed list.
    Launcher launcher(LaunchEnvironment{
        GameDirectory(app.Root()), settings, progress, nullptr, [] { return false; }, [](const std::string&) {}, nullptr, nullptr,
        [&](const std::string& set, const std::vector<std::string>& read) {
            return CheckPinnedSetFiles(dir, settings, set, read);
        }});
    auto launch = [&] {
        const LaunchResult result = launcher.Run(0);
        // The last box line is where the launch names the file that failed the check.
        return std::make_pair(result, box.Lines().back());
    };

    publish(listOf("signed multi"));
    EXPECT_FALSE(Run()) << ::testing::PrintToString(box.Lines());
    const std::optional<SetFileList> kept = ReadVerifiedList(dir, "SHARD");
    ASSERT_TRUE(kept);
    // The entries are in list order, with SHARD.ini first.
    ASSERT_EQ(kept->size(), 2u);
    // The set file as the update left it, with its version written.
    EXPECT_EQ((*kept)[0].sha256, Sha256Hex(app.Read("Patches/SHARD.ini")));
    EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 8);
    EXPECT_EQ(launch().first, LaunchResult::Finished);

    struct Tamper {
        const char* name;
        std::function<void()> change;
        std::string named;  // in the launch's last line
        bool refetched;     // by the next update; a file the set does not have is the player's to remove
    } tampers[] = {
        {"changed patch file", [&] { app.Write("Patches/SHARD_Multi.pch", "planted"); },
         "SHARD_Multi.pch has the SHA-256", true},
        {"missing patch file", [&] { fs::remove(app.Path("Patches/SHARD_Multi.pch")); }, "SHARD_Multi.pch is missing",
         true},
        {"planted server address", [&] { patchSet.WriteString("Custom", "IP", "evil.example,2593"); },
         "SHARD.ini has the SHA-256", true},
        {"file the launch would read", [&] { app.Write("Patches/shard_multi.org", "planted base"); },
         "SHARD_Multi.org is not one of them", false},
    };
    for (const Tamper& t : tampers) {
        SCOPED_TRACE(t.name);
        t.change();
        const auto [result, line] = launch();
        EXPECT_EQ(result, LaunchResult::SetNotVerified);
        EXPECT_NE(line.find(t.named), std::string::npos) << line;
        // The check is the first thing to write to the box, so its line is the only one.
        EXPECT_EQ(box.Lines().size(), 1u) << "nothing before the check";

        // The next update fetches the set again, although its versions say it is up to date.
        box.Clear();
        // The update runs against the same list, which still matches the archive, so it succeeds.
        EXPECT_FALSE(Run()) << ::testing::PrintToString(box.Lines());
        const bool again = std::any_of(box.Lines().begin(), box.Lines().end(), [](const std::string& l) {
            return l.find("Fetching the whole set again") != std::string::npos;
        });
        EXPECT_EQ(again, t.refetched) << ::testing::PrintToString(box.Lines());
        // The planted .org is not refetched, so it is removed here to let the final launch pass.
        if (!t.refetched)
            fs::remove(app.Path("Patches/shard_multi.org"));
        EXPECT_EQ(app.Read("Patches/SHARD_Multi.pch"), "signed multi");
        // An IP planted by a tamper is gone after the set is fetched again.
        EXPECT_EQ(patchSet.ReadString("Custom", "IP", ""), "");
        EXPECT_EQ(launch().first, LaunchResult::Finished);
    }

    // Another shard's archive cannot touch the set's files.
    app.Write("Patches/EVIL.ini", "[AutoUpdate]\r\nAutoUpdate=1\r\nInfo=" + edge.Url("files/evil.inf") + "\r\n");
    ZipWithPython(web.Root() + "www/evil.zip", {{"SHARD_Multi.pch", "evil multi"}, {"shard.ini", "[Custom]\r\n"}});
    web.Write("www/evil.inf", "[AutoUpdate]\r\nVersion=1\r\nDatafile=" + edge.Url("files/evil.zip") + "\r\n");
    IniFile evil = OpenPatchSet(dir, "EVIL");
    // EVIL's own update succeeds, yet SHARD's files stay as signed and the next launch still
    // passes.
    EXPECT_FALSE(RunAutoUpdate(Environment(), evil, ReadPatchSetUpdate(evil)));
    EXPECT_EQ(app.Read("Patches/SHARD_Multi.pch"), "signed multi");
    EXPECT_EQ(launch().first, LaunchResult::Finished);

    // A list the archives do not match fails the update after one more try, naming the file.
    publish(listOf("another multi"));
    box.Clear();
    EXPECT_TRUE(Run());
    EXPECT_NE(box.Lines().end()[-2].find("SHARD_Multi.pch has the SHA-256"), std::string::npos)
        << box.Lines().end()[-2];

    // Signed without [SetFiles], as before there was such a list: updates and launches go on.
    publish("");
    EXPECT_FALSE(Run());
    EXPECT_FALSE(ReadVerifiedList(dir, "SHARD"));
    EXPECT_EQ(launch().first, LaunchResult::Finished);
}

// Killed while moving the unpacked files in: the next launch puts Patches back as it was
// before anything else, then its update brings exactly the archive's files.
TEST_F(UpdateHardeningTest, ALaunchKilledDuringTheMovesIsUndoneAndTheNextOneGivesTheExactFiles)
{
    constexpr int kEntries = 12000;  // enough moves to outlast a pump interval
    std::vector<RawEntry> entries;
    for (int i = 0; i < kEntries; ++i) {
        entries.push_back({"SHARD_" + std::to_string(i) + ".pch", "new " + std::to_string(i)});
        // Every even-numbered file already exists, so the moves replace 6000 files and add 6000.
        if (i % 2 == 0)
            app.Write("Patches/SHARD_" + std::to_string(i) + ".pch", "old");
    }
    ZipWithPython(web.Root() + "www/inc.zip", entries);
    OfferIncremental(edge.Url("files/inc.zip"));
    const std::string journal = app.Path("Patches/.ostv-moves.journal").string();

    // The child is killed with SIGKILL from inside the pump, so no destructor or cleanup runs,
    // just as if the player's process were killed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        UpdateEnvironment env = Environment();
        // Kills once the journal exists and SHARD_0.pch already holds its new content, meaning at
        // least one move is done.
        env.pump = [&] {
            // Once the first move is done.
            if (fs::exists(journal) && app.Read("Patches/SHARD_0.pch") == "new 0")
                ::kill(::getpid(), SIGKILL);
        };
        try {
            RunAutoUpdate(env, patchSet, ReadPatchSetUpdate(patchSet));
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A normal exit would mean the moves finished before any pump after the first move.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the moves ended before a pump";
    ASSERT_TRUE(fs::exists(journal));
    EXPECT_EQ(app.Read("Patches/SHARD_0.pch"), "new 0");  // half applied

    for (const char* sw : {"WriteLogin", "WriteConfig", "RunClient"})
        settings.WriteBool("Custom", sw, false);
    settings.WriteString("Clients", "Client#0Patch", "SHARD");
    Lines undone;
    // The update step records the box contents as it starts. The recovery callback runs
    // RecoverInterruptedUnpacking over Patches.
    Launcher launcher(LaunchEnvironment{GameDirectory(app.Root()), settings, progress,
                                        [&](IniFile& set, const PatchSetUpdate& update) {
                                            undone = box.Lines();
                                            return RunAutoUpdate(Environment(), set, update);
                                        },
                                        [] { return false; }, [](const std::string&) {}, nullptr,
                                        [&] { RecoverInterruptedUnpacking(app.Root() + "Patches"); }});
    EXPECT_EQ(launcher.Run(0), LaunchResult::Finished);
    // The box must still be empty when the update starts.
    EXPECT_TRUE(undone.empty()) << "the update ran before the rollback";

    // The directory must hold exactly the 12000 new files plus SHARD.ini, with no journal, staging
    // folder or old content. Backup is left out of the comparison.
    std::map<std::string, std::string> want;
    for (int i = 0; i < kEntries; ++i)
        want["SHARD_" + std::to_string(i) + ".pch"] = "new " + std::to_string(i);
    want["SHARD.ini"] = app.Read("Patches/SHARD.ini");
    std::map<std::string, std::string> got;
    for (const auto& e : fs::directory_iterator(app.Path("Patches")))
        if (e.path().filename() != "Backup")
            got[e.path().filename().string()] = e.is_regular_file() ? app.Read("Patches/" + e.path().filename().string()) : "<dir>";
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(got == want) << "left over or wrong: " << [&] {
        for (const auto& [name, bytes] : got)
            if (want.count(name) == 0 || want[name] != bytes)
                return name;
        return std::string();
    }();
    // The resumed update must also write the new version.
    EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 8);
}

TEST(RedirectProtocols, NeverFromHttpsDownToHttp)
{
    // An https start allows only https redirects, and the scheme is matched regardless of case. An
    // http start may redirect to either.
    EXPECT_STREQ(RedirectProtocolsFor("https://example.org/a"), "https");
    EXPECT_STREQ(RedirectProtocolsFor("HTTPS://example.org/a"), "https");
    EXPECT_STREQ(RedirectProtocolsFor("http://example.org/a"), "http,https");
}

}  // namespace
