#pragma once
// A blocking HTTP GET into a file that keeps the caller's window live: the transfer runs on
// the calling thread and a pump callback is called between network polls. Events are
// delivered on that same thread, between polls, never from inside the network library.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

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
    virtual void PacketReceived(std::uint64_t announced, std::uint64_t received) { (void)announced, (void)received; }
};

class HttpClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

    HttpClient();

    // An empty host means a direct connection, and then no proxy from the environment either.
    void SetProxy(std::string host, int port);
    // Formed path; found without regard to case, created or truncated by each Get.
    void SetTargetFile(std::string formedPath);
    // Each bounds its own phase; the body transfer itself has no limit.
    void SetLookupTimeout(std::chrono::milliseconds t) { lookupTimeout_ = t; }
    void SetConnectTimeout(std::chrono::milliseconds t) { connectTimeout_ = t; }
    void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }
    void SetEvents(HttpEvents* events) { events_ = events; }

    // Returns when the exchange is over and the body is in the target file; an error status
    // is no error (the error page is stored). Throws ostv::Error naming the URL and the cause
    // for an empty URL, an unknown host, a refused or timed-out connection and any other
    // failed exchange; UnableToWrite / CannotCreate for the target file. Exceptions from the
    // pump or the event handlers end the transfer and propagate.
    void Get(const std::string& url);

private:
    std::string proxyHost_;
    int proxyPort_ = 0;
    std::string target_;
    std::chrono::milliseconds lookupTimeout_ = kDefaultTimeout;
    std::chrono::milliseconds connectTimeout_ = kDefaultTimeout;
    std::function<void()> pump_;
    HttpEvents* events_ = nullptr;
};

}  // namespace ostv
