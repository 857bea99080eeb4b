#pragma once
// A blocking HTTP GET into a file that keeps the caller's window live: the transfer runs on
// the calling thread and a pump callback is called between network polls. Events are
// delivered on that same thread, between polls, never from inside the network library.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "update/Stop.h"

namespace ostv {

class HttpEvents {
public:
    virtual ~HttpEvents() = default;
    // The connection was refused or not made within the connect time-out.
    virtual void ConnectionFailed() {}
    // The name lookup ended without an address (a timed-out lookup raises nothing).
    virtual void InvalidHost() {}
    // The exchange ended with a 2xx status.
    virtual void Success() {}
    // Body bytes arrived; `announced` is the length the server gave, 0 when it gave none.
    // Both count from the start of the file when a transfer resumes.
    virtual void PacketReceived(std::uint64_t announced, std::uint64_t received) { (void)announced, (void)received; }
};

// Everything one GET needs; nothing is kept from one request to the next.
struct HttpRequest {
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};
    static constexpr std::chrono::milliseconds kDefaultStallTime{60000};

    std::string url;
    // Formed path; found without regard to case, created or truncated by the request
    // (appended to when a resumed transfer is taken up by the server).
    std::string targetFile;
    // An empty host means a direct connection, and then no proxy from the environment either.
    std::string proxyHost;
    int proxyPort = 0;
    // Each bounds its own phase.
    std::chrono::milliseconds lookupTimeout = kDefaultTimeout;
    std::chrono::milliseconds connectTimeout = kDefaultTimeout;
    // Once connected, a transfer that moves fewer than `minimumSpeed` bytes per second within
    // `stallTime` (waiting for the answer included) fails.
    std::chrono::milliseconds stallTime = kDefaultStallTime;
    std::uint64_t minimumSpeed = 1024;
    // The whole exchange, from the name lookup to the last byte, must end within this time;
    // zero: no such bound.
    std::chrono::milliseconds timeLimit{0};
    // The largest file the request may leave, resumed part included; 0: no bound.
    std::uint64_t maxBytes = 0;
    // Asks for the rest of a file whose first `resumeOffset` bytes the target holds, provided
    // the server's validator (ETag or Last-Modified) is still `resumeValidator`. A server that
    // sends the whole file instead has it written from the start.
    std::uint64_t resumeOffset = 0;
    std::string resumeValidator;
    std::function<void()> pump;
    StopCheck stop;
    HttpEvents* events = nullptr;
};

// What one GET came to, however it ended.
struct HttpResult {
    // Why the exchange failed, naming the URL and the cause; empty when it ended with an
    // answer. An error status (400 or above) is no failure, but its page is never stored:
    // the target stays as it was.
    std::string failure;
    // The final answer's status (0 when none came), with the server's reason phrase, such as
    // "404 Not Found", and its validator.
    long status = 0;
    std::string statusText;
    std::string validator;
    // The target holds a good beginning of the file that a later request may resume (a 200
    // or accepted 206 answer with a validator, not over the bound).
    bool resumable = false;
    // The server would not continue the part: resume refused, start again from scratch.
    bool resumeRefused = false;

    bool Failed() const { return !failure.empty(); }
};

// Returns when the exchange is over and the body is in the target file. Fails for an empty
// URL, an unknown host, a refused or timed-out connection, a stalled or oversized transfer, a
// refused resumption and any other failed exchange, for a target file that cannot be created
// or written, when the stop check asks for it, and with the text of an ostv::Error that the
// pump or an event handler throws. Other exceptions from them end the transfer and propagate.
HttpResult HttpGet(const HttpRequest& request);

// The protocols a redirect may lead to: never from https down to plain http.
const char* RedirectProtocolsFor(const std::string& url);

}  // namespace ostv
