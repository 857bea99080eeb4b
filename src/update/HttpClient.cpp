#include "update/HttpClient.h"

#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/Error.h"
#include "platform/Paths.h"
#ifdef _WIN32
#include "update/ServerCertificate.h"
#endif

namespace ostv {

namespace {

using Clock = std::chrono::steady_clock;

// Short enough that the window stays responsive while the network is quiet.
constexpr long kPollMs = 50;

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            throw Error("The network library cannot be initialised");
    });
}

enum class Phase { Lookup, Connect, Transfer };

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::FILE* OpenTarget(const std::filesystem::path& path)
{
#ifdef _WIN32
    return ::_wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

struct TransferState {
    // Opened with the first body bytes: a transfer that never reached the server leaves
    // the target as it was, so a file deleted before the request stays deleted.
    std::filesystem::path path;
    std::unique_ptr<std::FILE, FileCloser> file;
    bool openFailed = false;
    bool writeFailed = false;
    std::uint64_t received = 0;
    Phase phase = Phase::Lookup;
    Clock::time_point phaseStart = Clock::now();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CURL* easy = nullptr;
    std::string refusal;  // why the connection was given up before the request
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<TransferState*>(user);
    const std::size_t bytes = size * count;
    if (!t->file) {
        t->file.reset(OpenTarget(t->path));
        if (!t->file) {
            t->openFailed = true;
            return 0;
        }
    }
    if (bytes != 0 && std::fwrite(data, 1, bytes, t->file.get()) != bytes) {
        t->writeFailed = true;
        return 0;
    }
    t->received += bytes;
    return bytes;
}

// A socket is made only once the lookup has found an address: the connect phase begins.
int SocketCreated(void* user, curl_socket_t, curlsocktype)
{
    auto* t = static_cast<TransferState*>(user);
    if (t->phase != Phase::Connect) {
        t->phase = Phase::Connect;
        t->phaseStart = Clock::now();
    }
    return CURL_SOCKOPT_OK;
}

// Called once the connection (proxy tunnel and TLS included) stands, before the request.
int Connected(void* user, char*, char*, int, int)
{
    auto* t = static_cast<TransferState*>(user);
    t->phase = Phase::Transfer;
#ifdef _WIN32
    t->refusal = UntrustedServerCertificate(t->easy);
    if (!t->refusal.empty())
        return CURL_PREREQFUNC_ABORT;
#endif
    return CURL_PREREQFUNC_OK;
}

struct EasyDeleter {
    void operator()(CURL* e) const { curl_easy_cleanup(e); }
};
struct MultiDeleter {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
// Detaches the easy handle before either handle is cleaned up.
class Attachment {
public:
    Attachment(CURLM* m, CURL* e) : m_(m), e_(e) { curl_multi_add_handle(m_, e_); }
    ~Attachment() { curl_multi_remove_handle(m_, e_); }
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

private:
    CURLM* m_;
    CURL* e_;
};

Error Failure(const std::string& url, const std::string& cause)
{
    return Error("Download of " + url + " failed: " + cause);
}

std::string Cause(const TransferState& t, CURLcode rc)
{
    if (!t.refusal.empty())
        return t.refusal;
    return t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(rc));
}

}  // namespace

HttpClient::HttpClient() = default;

void HttpClient::SetProxy(std::string host, int port)
{
    proxyHost_ = std::move(host);
    proxyPort_ = port;
}

void HttpClient::SetTargetFile(std::string formedPath) { target_ = std::move(formedPath); }

void HttpClient::Get(const std::string& url)
{
    if (url.empty())
        throw Error("Download failed: no URL was given");
    GlobalInit();

    HttpEvents noEvents;
    HttpEvents& events = events_ ? *events_ : noEvents;

    // Declared first so that the handles, which point into it, go before it.
    TransferState t;
    t.path = Locate(target_);

    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!multi || !easy)
        throw Failure(url, "the network library is out of memory");
    CURL* e = easy.get();
    t.easy = e;

    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Ostrevan");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &SocketCreated);
    curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, &t);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Connected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
    // An information file must not make us read local files or speak other protocols.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // "" means no proxy at all, whatever http_proxy and friends say; with a proxy, no_proxy
    // from the environment must not send some hosts around it either.
    curl_easy_setopt(e, CURLOPT_PROXY, proxyHost_.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    if (!proxyHost_.empty() && proxyPort_ > 0 && proxyPort_ <= 65535)
        curl_easy_setopt(e, CURLOPT_PROXYPORT, static_cast<long>(proxyPort_));
    // Our own deadlines time the first connection's lookup and connect each on its own;
    // this bounds connections made after a redirect, which we cannot watch as closely.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>((lookupTimeout_ + connectTimeout_).count()));
    // Do not wait for a resolver thread that hangs when we give up on it.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);

    std::uint64_t reported = 0;
    CURLcode rc = CURLE_OK;
    {
        Attachment attached(multi.get(), e);
        t.phaseStart = Clock::now();
        for (;;) {
            int running = 0;
            const CURLMcode mc = curl_multi_perform(multi.get(), &running);
            if (mc != CURLM_OK)
                throw Failure(url, curl_multi_strerror(mc));
            if (t.received != reported) {
                reported = t.received;
                curl_off_t announced = -1;
                curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
                events.PacketReceived(announced > 0 ? static_cast<std::uint64_t>(announced) : 0, reported);
            }
            if (running == 0)
                break;
            const auto elapsed = Clock::now() - t.phaseStart;
            if (t.phase == Phase::Lookup && elapsed >= lookupTimeout_)
                throw Failure(url, "the name lookup timed out");
            if (t.phase == Phase::Connect && elapsed >= connectTimeout_) {
                events.ConnectionFailed();
                throw Failure(url, "the connection timed out");
            }
            if (pump_)
                pump_();
            const CURLMcode pc = curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
            if (pc != CURLM_OK)
                throw Failure(url, curl_multi_strerror(pc));
        }
        // Before the handle is detached, which drops its messages.
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi.get(), &left))
            if (msg->msg == CURLMSG_DONE)
                rc = msg->data.result;
    }

    if (rc == CURLE_OK && !t.file && !t.openFailed)  // an empty body
        t.file.reset(OpenTarget(t.path));
    if (t.openFailed || (rc == CURLE_OK && !t.file))
        throw CannotCreate(target_);
    if (t.file) {
        const bool closed = std::fclose(t.file.release()) == 0;
        if (t.writeFailed || !closed)
            throw UnableToWrite(target_);
    }

    switch (rc) {
    case CURLE_OK:
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        events.InvalidHost();
        throw Failure(url, "host not found (" + Cause(t, rc) + ")");
    case CURLE_COULDNT_CONNECT:
        events.ConnectionFailed();
        throw Failure(url, "no connection (" + Cause(t, rc) + ")");
    case CURLE_OPERATION_TIMEDOUT:
        if (t.phase == Phase::Lookup)
            throw Failure(url, "the name lookup timed out");
        events.ConnectionFailed();
        throw Failure(url, "the connection timed out");
    default:
        throw Failure(url, Cause(t, rc));
    }

    long status = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && status <= 299)
        events.Success();
}

}  // namespace ostv
