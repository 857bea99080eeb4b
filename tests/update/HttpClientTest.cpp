/*
 * Tests HttpGet against local servers: the body lands in the target file while events are raised
 * and the pump runs. It also checks how error statuses, empty bodies and redirects are handled,
 * and how bad schemes, refused, unresolvable or hanging connections end. A final test shows that
 * the environment's proxy variables do not affect a direct transfer. The fixture serves three
 * files through HttpServer and gathers events in RecordedEvents. Each request gets a pump that
 * counts its calls and ends a transfer that hangs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>

#include "TestServers.h"
#include "TestSupport.h"
#include "update/HttpClient.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace ostv;
using namespace ostv::test;

namespace {

// Records event names in order; packet events are only counted, keeping the last pair of totals so
// tests can check the final announced and received sizes.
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

// The fixed seed gives the same bytes on every run; each byte is the low byte of one 32-bit draw.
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
    // Saves the variable's earlier value, or its absence, before overwriting it; setting one name
    // twice saves both states.
    void Set(const char* name, const std::string& value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // Restores in reverse order, so a name set twice ends at its value from before the first
        // Set.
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
    }

    std::string Target() const { return dir.Root() + "out.bin"; }

    HttpRequest Request(const std::string& url)
    {
        HttpRequest r;
        r.url = url;
        r.targetFile = Target();
        r.events = &events;
        // Throwing from the pump ends HttpGet with that exception, which the silent-server test
        // relies on.
        r.pump = [this] {
            ++pumps;
            // A fault that leaves a transfer waiting must fail the test, not hang it.
            if (std::chrono::steady_clock::now() - start > 60s)
                throw std::runtime_error("the transfer hangs");
        };
        return r;
    }
    HttpResult Get(const std::string& url) { return HttpGet(Request(url)); }

    TempDir dir;
    // 3 << 20 is 3,145,728 bytes, written to big.bin by the constructor before the server starts.
    const std::string big = RandomBytes(3 << 20);
    std::optional<HttpServer> server;
    RecordedEvents events;
    int pumps = 0;
    // Set when the fixture is built, so the pump's 60 s limit counts from the start of the test.
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

TEST_F(HttpClientTest, BodyGoesIntoTheTargetWithPacketsAndSuccessWhileThePumpRuns)
{
    // 5 << 20 is 5 MiB of 'x', longer than the 3 MiB body, so an exact match below proves the
    // target was truncated first.
    dir.Write("out.bin", std::string(5 << 20, 'x'));  // longer than the body: truncated first
    EXPECT_FALSE(Get(server->Url("big.bin")).Failed());
    EXPECT_EQ(dir.Read("out.bin"), big);
    EXPECT_EQ(events.names, std::vector<std::string>{"Success"});
    EXPECT_GT(events.packets, 0);
    // The announced total equals the body size, so the server's length reached the event.
    EXPECT_EQ(events.announced, big.size());
    EXPECT_EQ(events.received, big.size());
    EXPECT_GT(pumps, 0);
}

TEST_F(HttpClientTest, ErrorStatusEmptyBodyAndRedirect)
{
    // An error page is never stored: the target stays as it was.
    dir.Write("out.bin", "before");
    // A 404 is not a failure: Failed() is false and status and statusText carry the answer, yet no
    // event is raised and the target keeps its content.
    const HttpResult missing = Get(server->Url("missing.inf"));
    EXPECT_FALSE(missing.Failed());
    EXPECT_TRUE(events.names.empty());
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.statusText.substr(0, 4), "404 ");
    EXPECT_EQ(dir.Read("out.bin"), "before");

    events.names.clear();
    // An empty body still empties the target and raises Success.
    EXPECT_FALSE(Get(server->Url("empty.inf")).Failed());
    EXPECT_EQ(dir.Read("out.bin"), "");
    EXPECT_EQ(events.names, std::vector<std::string>{"Success"});

    events.names.clear();
    // The server answers /sub with a redirect to /sub/.
    EXPECT_FALSE(Get(server->Url("sub")).Failed());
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
    // In every case Get fails with the URL in its text and leaves no target file; only the refused
    // connection raises ConnectionFailed, and the file: and ftp: URLs raise no event.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        events.names.clear();
        const HttpResult r = Get(c.url);
        EXPECT_TRUE(r.Failed()) << "no error";
        EXPECT_NE(r.failure.find(c.url), std::string::npos) << r.failure;
        EXPECT_EQ(events.names, c.events);
        // The fixture never creates out.bin, so its absence shows nothing was written.
        EXPECT_FALSE(fs::exists(Target()));
    }

    events.names.clear();
    // An empty URL fails without raising any event.
    EXPECT_TRUE(Get("").Failed());
    EXPECT_TRUE(events.names.empty());
}

TEST_F(HttpClientTest, RedirectsAreBoundedAndStayOnTheWebAndCertificatesAreChecked)
{
    EdgeServer plain(dir.Root(), false);
    // Five redirects are followed here, while hop6 below, with six, must fail.
    EXPECT_FALSE(Get(plain.Url("hop5")).Failed());
    EXPECT_EQ(dir.Read("out.bin"), "arrived");

    EdgeServer tls(dir.Root(), true);
    // to-file redirects to a local file and must be refused; hop0 on the TLS server fails because
    // its certificate is self-signed.
    for (const std::string& url : {plain.Url("hop6"), plain.Url("to-file"), tls.Url("hop0")}) {
        SCOPED_TRACE(url);
        // The target is removed before each URL, so the existence check belongs to that URL.
        fs::remove(Target());
        events.names.clear();
        const HttpResult r = Get(url);
        EXPECT_TRUE(r.Failed()) << "no error";
        EXPECT_NE(r.failure.find(url), std::string::npos) << r.failure;
        EXPECT_TRUE(events.names.empty());
        EXPECT_FALSE(fs::exists(Target()));
    }
}

TEST_F(HttpClientTest, UnknownHostRaisesInvalidHostOrTimesOutItsLookup)
{
    // Without a network the lookup fails at once or hangs; either way Get must end.
    const std::string url = "http://nonexistent.invalid/ostvupdt.inf";
    HttpRequest request = Request(url);
    // Bounds a lookup that hangs; without this the pump's 60 s limit would be the only end.
    request.lookupTimeout = 2000ms;
    const HttpResult r = HttpGet(request);
    EXPECT_TRUE(r.Failed()) << "no error";
    EXPECT_NE(r.failure.find(url), std::string::npos) << r.failure;
    // A timed-out lookup raises nothing; a failed one raises InvalidHost.
    EXPECT_TRUE(events.names.empty() || events.names == std::vector<std::string>{"InvalidHost"});
}

TEST_F(HttpClientTest, ConnectingIsBoundedByItsOwnTimeout)
{
    SilentListener listener;
    // Once the accept queue is full, the next connection attempt hangs in its handshake.
    listener.Saturate();
    HttpRequest request = Request("http://127.0.0.1:" + std::to_string(listener.Port()) + "/x");
    request.connectTimeout = 300ms;
    const HttpResult r = HttpGet(request);
    EXPECT_TRUE(r.Failed()) << "no error";
    // The failure must say "timed out" and raise ConnectionFailed, after 300 ms rather than the
    // system's connect timeout.
    EXPECT_NE(r.failure.find("timed out"), std::string::npos) << r.failure;
    EXPECT_EQ(events.names, std::vector<std::string>{"ConnectionFailed"});
}

TEST_F(HttpClientTest, ASilentServerIsWaitedForWithThePumpRunningAndThePumpCanEndIt)
{
    // Connected but never answered: no time-out applies to the answer itself.
    SilentListener listener;
    // A local type, so the exception caught below can only come from this pump.
    struct Stop {};
    HttpRequest request = Request("http://127.0.0.1:" + std::to_string(listener.Port()) + "/x");
    // The short connect timeout does not end this transfer: the connection completes in the
    // listener's queue, and only the pump's throw on its 40th call ends the wait.
    request.connectTimeout = 100ms;
    request.pump = [&] {
        if (++pumps == 40)
            throw Stop{};
    };
    EXPECT_THROW(HttpGet(request), Stop);
    // No event is raised, since the connection neither failed nor got an answer.
    EXPECT_TRUE(events.names.empty());
}

TEST_F(HttpClientTest, ProxyVariablesOfTheEnvironmentAreIgnoredForADirectTransfer)
{
    ScopedEnv env;
    const std::string dead = "http://127.0.0.1:" + std::to_string(FreePort());
    // All six spellings point at a dead port, so a transfer that used any of them would fail.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        env.Set(name, dead);
    HttpRequest request = Request(server->Url("sub/index.html"));
    // Empty host and port 0 ask for a direct transfer.
    request.proxyHost = "";
    request.proxyPort = 0;
    EXPECT_FALSE(HttpGet(request).Failed());
    EXPECT_EQ(dir.Read("out.bin"), "index of sub");
}

}  // namespace
