// The update against hostile and unreliable servers: bounds, the player's stop, verified
// archives and signed information files, resumed downloads.
#include <gtest/gtest.h>

#include <openssl/evp.h>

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

namespace fs = std::filesystem;
using namespace ostv;
using namespace ostv::test;

namespace {

std::string RandomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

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

// An Ed25519 key pair, as a shard operator would make it.
class SigningKey {
public:
    SigningKey()
    {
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
        EVP_PKEY_get_raw_public_key(key_.get(), raw, &len);
        return Hex(std::string(reinterpret_cast<char*>(raw), len));
    }

    std::string Sign(const std::string& message) const
    {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        unsigned char sig[64];
        std::size_t len = sizeof sig;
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
        patchSet.WriteString("AutoUpdate", "Info", edge.Url("files/ostvupdt.inf"));
    }

    // Installed 0/7; offered: the incremental version 8 from `datafile`, and `extra` lines.
    std::string OfferIncremental(const std::string& datafile, const std::string& extra = "")
    {
        SetInstalled(0, 7);
        const std::string text = "[AutoUpdate]\r\nVersion=8\r\nBaseVersion=0\r\nDatafile=" + datafile + "\r\n" + extra;
        web.Write("www/ostvupdt.inf", text);
        return text;
    }

    std::string WebSha256(const std::string& name) const { return Sha256HexOfFile(web.Root() + "www/" + name); }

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

    EdgeServer edge;
};

TEST_F(UpdateHardeningTest, EndlessAndCrawlingTransfersFailWithinTheirBounds)
{
    struct Case {
        const char* name;
        std::string info;          // "" keeps the served information file
        std::string datafile;
        std::string patchSetBound;  // MaxArchiveSize in the patch set file
        std::string extra;          // more lines of the information file
        bool slowSettings;
        std::string error;
    } cases[] = {
        {"endless information file", edge.Url("endless"), "", "", "", false, "larger than 65536 bytes"},
        {"endless archive", "", edge.Url("endless"), "1000000", "", false, "larger than 1000000 bytes"},
        {"archive over its bound from the information file", "", edge.Url("files/inc.zip"), "",
         "MaxArchiveSize=100\r\n", false, "larger than 100 bytes"},
        {"archive over its announced size", "", edge.Url("files/inc.zip"), "", "DatafileSize=10\r\n", false,
         "larger than 10 bytes"},
        {"one byte per second", "", edge.Url("trickle"), "", "", true, "less than 10 bytes per second for 2 s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box.Clear();
        OfferIncremental(c.datafile, c.extra);
        patchSet.WriteString("AutoUpdate", "Info", c.info.empty() ? edge.Url("files/ostvupdt.inf") : c.info);
        patchSet.WriteString("AutoUpdate", "MaxArchiveSize", c.patchSetBound);
        settings.WriteString("Connection", "StallSeconds", c.slowSettings ? "2" : "");
        settings.WriteString("Connection", "MinimumSpeed", c.slowSettings ? "10" : "");
        const std::string error = ErrorOfRun();
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        // Nothing of the transfer is left: no validator came, so no part is kept.
        EXPECT_EQ(PatchesFiles(), Lines{"SHARD.ini"});
        EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 7);
    }
}

TEST_F(UpdateHardeningTest, AStopDuringASlowTransferEndsTheLaunchWithoutChangingAnyFile)
{
    settings.WriteString("Clients", "Client#0Patch", "SHARD");
    settings.WriteString("Clients", "Client#0Client", app.Root() + "client.exe");
    app.Write("client.exe", "");
    app.Write("login.cfg", "LoginServer=old\r\n");
    OfferIncremental(edge.Url("trickle"));
    const auto before = Snapshot(app);

    int started = 0;
    stopWhen = [&] { return gauge.Position() > 0 && ++started > 3; };  // a few bytes in
    bool clientStarted = false;
    Launcher launcher(LaunchEnvironment{app.Root(), settings, progress,
                                        [&](IniFile& set) { return RunAutoUpdate(Environment(), set); },
                                        [] { return false; }, [&](const std::string&) { clientStarted = true; }});
    try {
        launcher.Run(0);
        ADD_FAILURE() << "not stopped";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("stopped"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(clientStarted);
    EXPECT_FALSE(launcher.Running());
    EXPECT_EQ(Snapshot(app), before);
}

TEST_F(UpdateHardeningTest, AnnouncedSizeAndHashAreCheckedBeforeUnpacking)
{
    const std::string size = std::to_string(fs::file_size(web.Path("www/inc.zip")));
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
        const bool failed = Run();
        EXPECT_EQ(failed, !c.reason.empty());
        if (c.reason.empty()) {
            EXPECT_EQ(box.Lines().end()[-2], "Autopatch_DecompessionSuccessfull");
            EXPECT_EQ(PatchesFiles(), (Lines{"SHARD.ini", "SHARD_Multi.pch"}));
            fs::remove(app.Path("Patches/SHARD_Multi.pch"));
        } else {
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
    auto signAs = [&](const SigningKey& k, const std::string& info) { web.Write("www/ostvupdt.inf.sig", k.Sign(info)); };

    // No key anywhere: no signature is asked for.
    OfferIncremental(edge.Url("files/inc.zip"));
    EXPECT_FALSE(Run());
    EXPECT_EQ(settings.ReadString("AutoUpdate", "SHARDPublicKey", ""), "");

    // The information file names its key and is signed by it: pinned once the phase succeeded.
    signAs(key, OfferIncremental(edge.Url("files/inc.zip"), "PublicKey=" + key.PublicHex() + "\r\n"));
    EXPECT_FALSE(Run());
    EXPECT_EQ(settings.ReadString("AutoUpdate", "SHARDPublicKey", ""), key.PublicHex());
    EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 8);

    // The pinned key alone suffices; the signature may be given in hexadecimal.
    const std::string plain = OfferIncremental(edge.Url("files/inc.zip"));
    web.Write("www/ostvupdt.inf.sig", Hex(key.Sign(plain)) + "\n");
    box.Clear();
    EXPECT_FALSE(Run());
    EXPECT_EQ(box.Lines().end()[-2], "Autopatch_DecompessionSuccessfull");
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
        EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 7);
        EXPECT_EQ(PatchesFiles(), Lines{"SHARD.ini"});
        EXPECT_EQ(settings.ReadString("AutoUpdate", "SHARDPublicKey", ""), key.PublicHex());
    }
}

TEST_F(UpdateHardeningTest, ADownloadCutShortIsResumedIntoTheSameArchive)
{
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
        EXPECT_NE(ErrorOfRun().find("big.zip"), std::string::npos);
        EXPECT_EQ(PatchesFiles(), (Lines{"SHARD.ini", "ostvupdt.zip.part", "ostvupdt.zip.part.etag"}));
        EXPECT_EQ(fs::file_size(app.Path("Patches/ostvupdt.zip.part")), 100000u);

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
        EXPECT_EQ(gauge.Position(), gauge.Maximum());

        fs::remove(app.Path("Patches/SHARD_Map.pch"));
        if (c.changeFile)
            ZipWithPython(web.Root() + "www/big.zip", {{"SHARD_Map.pch", RandomBytes(400000, 1), 1, 0, true}});
        (void)c.resumed;
    }
}

TEST(RedirectProtocols, NeverFromHttpsDownToHttp)
{
    EXPECT_STREQ(RedirectProtocolsFor("https://example.org/a"), "https");
    EXPECT_STREQ(RedirectProtocolsFor("HTTPS://example.org/a"), "https");
    EXPECT_STREQ(RedirectProtocolsFor("http://example.org/a"), "http,https");
}

}  // namespace
