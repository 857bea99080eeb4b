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

class HttpClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};
    static constexpr std::chrono::milliseconds kDefaultStallTime{60000};

    HttpClient();

    // An empty host means a direct connection, and then no proxy from the environment either.
    void SetProxy(std::string host, int port);
    // Formed path; found without regard to case, created or truncated by each Get (appended
    // to when a resumed transfer is taken up by the server).
    void SetTargetFile(std::string formedPath);
    // Each bounds its own phase.
    void SetLookupTimeout(std::chrono::milliseconds t) { lookupTimeout_ = t; }
    void SetConnectTimeout(std::chrono::milliseconds t) { connectTimeout_ = t; }
    // Once connected, a transfer that moves fewer than `bytesPerSecond` within `window`
    // (waiting for the answer included) fails.
    void SetStallBound(std::chrono::milliseconds window, std::uint64_t bytesPerSecond)
    {
        stallTime_ = window;
        minimumSpeed_ = bytesPerSecond;
    }
    // The whole exchange, from the name lookup to the last byte, must end within this time;
    // zero: no such bound.
    void SetTimeLimit(std::chrono::milliseconds limit) { timeLimit_ = limit; }
    // The largest file a Get may leave, resumed part included; 0: no bound.
    void SetMaxBytes(std::uint64_t bytes) { maxBytes_ = bytes; }
    // Asks for the rest of a file whose first `offset` bytes the target holds, provided the
    // server's validator (ETag or Last-Modified) is still `validator`. A server that sends
    // the whole file instead has it written from the start.
    void SetResume(std::uint64_t offset, std::string validator)
    {
        resumeOffset_ = offset;
        resumeValidator_ = std::move(validator);
    }
    void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }
    void SetStopCheck(StopCheck stop) { stop_ = std::move(stop); }
    void SetEvents(HttpEvents* events) { events_ = events; }

    // Returns when the exchange is over and the body is in the target file. An error status
    // (400 or above) is no error, but its page is never stored: the target stays as it was.
    // Throws ostv::Error naming the URL and the cause
    // for an empty URL, an unknown host, a refused or timed-out connection, a stalled or
    // oversized transfer, a refused resumption and any other failed exchange; UnableToWrite /
    // CannotCreate for the target file; UpdateStopped when the stop check asks for it.
    // Exceptions from the pump or the event handlers end the transfer and propagate.
    void Get(const std::string& url);

    // Of the last Get, also after it threw: the final answer's status (0 when none came) and
    // validator, and whether the target holds a good beginning of the file that a later
    // Get may resume (a 200 or accepted 206 answer with a validator, not over the bound).
    long Status() const { return status_; }
    // The status with the server's reason phrase, such as "404 Not Found".
    const std::string& StatusText() const { return statusText_; }
    const std::string& Validator() const { return validator_; }
    bool Resumable() const { return resumable_; }
    // The server would not continue the part: resume refused, start again from scratch.
    bool ResumeRefused() const { return resumeRefused_; }

private:
    std::string proxyHost_;
    int proxyPort_ = 0;
    std::string target_;
    std::chrono::milliseconds lookupTimeout_ = kDefaultTimeout;
    std::chrono::milliseconds connectTimeout_ = kDefaultTimeout;
    std::chrono::milliseconds stallTime_ = kDefaultStallTime;
    std::uint64_t minimumSpeed_ = 1024;
    std::chrono::milliseconds timeLimit_{0};
    std::uint64_t maxBytes_ = 0;
    std::uint64_t resumeOffset_ = 0;
    std::string resumeValidator_;
    std::function<void()> pump_;
    StopCheck stop_;
    HttpEvents* events_ = nullptr;

    long status_ = 0;
    std::string statusText_;
    std::string validator_;
    bool resumable_ = false;
    bool resumeRefused_ = false;
};

// The protocols a redirect may lead to: never from https down to plain http.
const char* RedirectProtocolsFor(const std::string& url);

}  // namespace ostv
