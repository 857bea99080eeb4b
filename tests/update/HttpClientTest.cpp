#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>

#include "TestServers.h"
#include "TestSupport.h"
#include "platform/Error.h"
#include "update/HttpClient.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace ostv;
using namespace ostv::test;

namespace {

struct RecordedEvents : HttpEvents {
    void ConnectionFailed() override { names.push_back("ConnectionFailed"); }
    void InvalidHost() override { names.push_back("InvalidHost"); }
    void Success() override { names.push_back("Success"); }
    void PacketReceived(std::uint64_t a, std::uint64_t r) override
    {
        ++packets;
        announced = a;
        received = r;
    }
    std::vector<std::string> names;  // all but the packets
    int packets = 0;
    std::uint64_t announced = 0, received = 0;
};

std::string RandomBytes(std::size_t n)
{
    std::mt19937 rng(42);
    std::string s(n, '\0');
    for (char& c : s)
        c = static_cast<char>(rng());
    return s;
}

// Sets environment variables for the test's duration.
class ScopedEnv {
public:
    void Set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                ::setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                ::unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest()
    {
        dir.Write("www/sub/index.html", "index of sub");
        dir.Write("www/big.bin", big);
        dir.Write("www/empty.inf", "");
        server.emplace(dir.Root() + "www", dir.Root());
        http.SetTargetFile(Target());
        http.SetEvents(&events);
        http.SetPump([this] {
            ++pumps;
            // A fault that leaves a transfer waiting must fail the test, not hang it.
            if (std::chrono::steady_clock::now() - start > 60s)
                throw std::runtime_error("the transfer hangs");
        });
    }

    std::string Target() const { return dir.Root() + "out.bin"; }

    TempDir dir;
    const std::string big = RandomBytes(3 << 20);
    std::optional<HttpServer> server;
    HttpClient http;
    RecordedEvents events;
    int pumps = 0;
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

TEST_F(HttpClientTest, BodyGoesIntoTheTargetWithPacketsAndSuccessWhileThePumpRuns)
{
    dir.Write("out.bin", std::string(5 << 20, 'x'));  // longer than the body: truncated first
    http.Get(server->Url("big.bin"));
    EXPECT_EQ(dir.Read("out.bin"), big);
    EXPECT_EQ(events.names, std::vector<std::string>{"Success"});
    EXPECT_GT(events.packets, 0);
    EXPECT_EQ(events.announced, big.size());
    EXPECT_EQ(events.received, big.size());
    EXPECT_GT(pumps, 0);
}

TEST_F(HttpClientTest, ErrorStatusEmptyBodyAndRedirect)
{
    // An error page is never stored: the target stays as it was.
    dir.Write("out.bin", "before");
    http.Get(server->Url("missing.inf"));
    EXPECT_TRUE(events.names.empty());
    EXPECT_EQ(http.Status(), 404);
    EXPECT_EQ(http.StatusText().substr(0, 4), "404 ");
    EXPECT_EQ(dir.Read("out.bin"), "before");

    events.names.clear();
    http.Get(server->Url("empty.inf"));
    EXPECT_EQ(dir.Read("out.bin"), "");
    EXPECT_EQ(events.names, std::vector<std::string>{"Success"});

    events.names.clear();
    // The server answers /sub with a redirect to /sub/.
    http.Get(server->Url("sub"));
    EXPECT_EQ(dir.Read("out.bin"), "index of sub");
    EXPECT_EQ(events.names, std::vector<std::string>{"Success"});
}

TEST_F(HttpClientTest, FailuresEndGetWithAnErrorNamingTheUrl)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(FreePort()) + "/ostvupdt.inf";
    struct Case {
        std::string url;
        std::vector<std::string> events;
    } cases[] = {
        {refused, {"ConnectionFailed"}},
        {"file:///etc/passwd", {}},
        {"ftp://127.0.0.1:" + std::to_string(server->Port()) + "/big.bin", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        events.names.clear();
        try {
            http.Get(c.url);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.url), std::string::npos) << e.what();
        }
        EXPECT_EQ(events.names, c.events);
        EXPECT_FALSE(fs::exists(Target()));
    }

    events.names.clear();
    EXPECT_THROW(http.Get(""), Error);
    EXPECT_TRUE(events.names.empty());
}

TEST_F(HttpClientTest, RedirectsAreBoundedAndStayOnTheWebAndCertificatesAreChecked)
{
    EdgeServer plain(dir.Root(), false);
    http.Get(plain.Url("hop5"));
    EXPECT_EQ(dir.Read("out.bin"), "arrived");

    EdgeServer tls(dir.Root(), true);
    for (const std::string& url : {plain.Url("hop6"), plain.Url("to-file"), tls.Url("hop0")}) {
        SCOPED_TRACE(url);
        fs::remove(Target());
        events.names.clear();
        try {
            http.Get(url);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(url), std::string::npos) << e.what();
        }
        EXPECT_TRUE(events.names.empty());
        EXPECT_FALSE(fs::exists(Target()));
    }
}

TEST_F(HttpClientTest, UnknownHostRaisesInvalidHostOrTimesOutItsLookup)
{
    // Without a network the lookup fails at once or hangs; either way Get must end.
    http.SetLookupTimeout(2000ms);
    const std::string url = "http://nonexistent.invalid/ostvupdt.inf";
    try {
        http.Get(url);
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find(url), std::string::npos) << e.what();
    }
    // A timed-out lookup raises nothing; a failed one raises InvalidHost.
    EXPECT_TRUE(events.names.empty() || events.names == std::vector<std::string>{"InvalidHost"});
}

TEST_F(HttpClientTest, ConnectingIsBoundedByItsOwnTimeout)
{
    SilentListener listener;
    listener.Saturate();
    http.SetConnectTimeout(300ms);
    try {
        http.Get("http://127.0.0.1:" + std::to_string(listener.Port()) + "/x");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("timed out"), std::string::npos) << e.what();
    }
    EXPECT_EQ(events.names, std::vector<std::string>{"ConnectionFailed"});
}

TEST_F(HttpClientTest, ASilentServerIsWaitedForWithThePumpRunningAndThePumpCanEndIt)
{
    // Connected but never answered: no time-out applies to the answer itself.
    SilentListener listener;
    struct Stop {};
    http.SetConnectTimeout(100ms);
    http.SetPump([&] {
        if (++pumps == 40)
            throw Stop{};
    });
    EXPECT_THROW(http.Get("http://127.0.0.1:" + std::to_string(listener.Port()) + "/x"), Stop);
    EXPECT_TRUE(events.names.empty());
}

TEST_F(HttpClientTest, ProxyVariablesOfTheEnvironmentAreIgnoredForADirectTransfer)
{
    ScopedEnv env;
    const std::string dead = "http://127.0.0.1:" + std::to_string(FreePort());
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        env.Set(name, dead);
    http.SetProxy("", 0);
    http.Get(server->Url("sub/index.html"));
    EXPECT_EQ(dir.Read("out.bin"), "index of sub");
}

}  // namespace
