// The auto-update as ostrevan.exe carries it (curl with Schannel, libzip, libsodium, zlib,
// all built for mingw-w64 from Debian's sources), against the loopback servers that
// update_under_wine.sh starts outside Wine: a web server with information files (plain,
// signed and forged) and two archives, tinyproxy, a TLS server with a certificate nobody
// trusts, and a closed port.
#include <gtest/gtest.h>


#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "platform/Error.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "settings/IniFile.h"
#include "update/AutoUpdate.h"
#include "update/HttpClient.h"

using namespace ostv;
using ostv::test::NameTexts;
using ostv::test::TempDir;

namespace {

std::string Env(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        throw std::runtime_error(std::string(name) + " is not set: run through update_under_wine.sh");
    return value;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class UpdateUnderWineTest : public ::testing::Test {
protected:
    UpdateUnderWineTest()
    {
        app.Write("Patches/Backup/.keep", "");
        patchSet.WriteBool("AutoUpdate", "AutoUpdate", true);
        patchSet.WriteString("AutoUpdate", "Info", Env("OSTV_TEST_HTTP") + "ostvupdt.inf");
        patchSet.WriteInteger("AutoUpdate", "BaseVersion", 0);
        patchSet.WriteInteger("AutoUpdate", "Version", 0);
    }

    bool Run()
    {
        const UpdateEnvironment env{GameDirectory(app.Root()), settings, progress, [this] { ++pumps; }};
        return RunAutoUpdate(env, patchSet, ReadPatchSetUpdate(patchSet));
    }

    TempDir app;
    IniFile settings{app.Root() + "ostv.ini"};
    IniFile patchSet{app.Root() + "Patches\\SHARD.ini"};
    NameTexts texts;
    MessageList box;
    Gauge gauge;
    Progress progress{box, gauge, texts};
    int pumps = 0;
};

TEST_F(UpdateUnderWineTest, FetchesAndUnpacksBothArchivesDirectlyAndThroughTheProxy)
{
    for (const bool proxy : {false, true}) {
        patchSet.WriteInteger("AutoUpdate", "BaseVersion", 0);
        patchSet.WriteInteger("AutoUpdate", "Version", 0);
        settings.WriteBool("Connection", "UseProxy", proxy);
        settings.WriteString("Connection", "Proxy", "127.0.0.1");
        settings.WriteString("Connection", "Port", Env("OSTV_TEST_PROXY_PORT"));
        box.Clear();

        EXPECT_FALSE(Run()) << "proxy " << proxy;
        EXPECT_EQ(app.Read("Patches/SHARD_Statics.pch"), "base statics");
        EXPECT_EQ(app.Read("Patches/SHARD_Multi.pch"), "inc multi");
        EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "BaseVersion", 0), 2);
        EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 5);
        EXPECT_GT(pumps, 0);
        const auto& lines = box.Lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Autopatch_ConfigProxy"), proxy ? 1 : 0);
    }
    // Only the run with the proxy went through it: the information file and both archives.
    const std::string log = ReadAll(Env("OSTV_TEST_PROXY_LOG"));
    for (const char* file : {"ostvupdt.inf", "base.zip", "inc.zip"})
        EXPECT_NE(log.find(file), std::string::npos) << file;
}

// The same libsodium checks as on Linux: the good signature is taken and its key pinned, the
// archives' SHA-256 match; a signature over other bytes stops the update before any archive.
TEST_F(UpdateUnderWineTest, TakesAGoodSignatureAndRefusesAForgedOne)
{
    patchSet.WriteString("AutoUpdate", "Info", Env("OSTV_TEST_HTTP") + "signed.inf");
    EXPECT_FALSE(Run());
    EXPECT_EQ(app.Read("Patches/SHARD_Statics.pch"), "base statics");
    EXPECT_EQ(app.Read("Patches/SHARD_Multi.pch"), "inc multi");
    EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 5);
    EXPECT_EQ(settings.ReadString("AutoUpdate", "SHARDPublicKey", ""), Env("OSTV_TEST_PUBLIC_KEY"));

    patchSet.WriteString("AutoUpdate", "Info", Env("OSTV_TEST_HTTP") + "forged.inf");
    try {
        Run();
        ADD_FAILURE() << "the forged information file was taken";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("does not match its signature"), std::string::npos) << e.what();
    }
    EXPECT_EQ(patchSet.ReadInteger("AutoUpdate", "Version", 0), 5);
}

TEST_F(UpdateUnderWineTest, FetchesOverTlsFromAServerTheStoreTrusts)
{
    HttpRequest request;
    request.url = "https://localhost:" + Env("OSTV_TEST_TRUSTED_PORT") + "/hello";
    request.targetFile = app.Root() + "out.bin";
    const HttpResult result = HttpGet(request);
    EXPECT_FALSE(result.Failed()) << result.failure;
    EXPECT_EQ(app.Read("out.bin"), "hello");
}

TEST_F(UpdateUnderWineTest, TransfersFailWithTheirCause)
{
    struct Case {
        std::string url;
        const char* cause;
    };
    // The certificate is checked against Windows' store: one nobody trusts is refused, and
    // a trusted one only for the host it names.
    for (const Case& c : {Case{Env("OSTV_TEST_HTTPS") + "hello", "certificate"},
                          Case{"https://127.0.0.1:" + Env("OSTV_TEST_TRUSTED_PORT") + "/hello", "certificate"},
                          Case{"http://127.0.0.1:" + Env("OSTV_TEST_CLOSED_PORT") + "/",
                               "could not reach the update server 127.0.0.1: connection refused\n"}}) {
        HttpRequest request;
        request.url = c.url;
        request.targetFile = app.Root() + "out.bin";
        const HttpResult result = HttpGet(request);
        EXPECT_TRUE(result.Failed()) << c.url << " was fetched";
        std::string text = result.failure;
        for (char& ch : text)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(text.find(c.cause), std::string::npos) << result.failure;
    }
}

}  // namespace
