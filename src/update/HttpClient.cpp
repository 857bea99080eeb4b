#include "update/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/Error.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"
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

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

std::string Trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return std::string(s);
}

struct TransferState {
    CURL* easy = nullptr;
    std::string refusal;  // why the connection was given up before the request
    // Opened with the first body bytes: a transfer that never reached the server leaves
    // the target as it was, so a file deleted before the request stays deleted.
    std::filesystem::path path;
    std::unique_ptr<std::FILE, FileCloser> file;
    bool openFailed = false;
    bool writeFailed = false;
    bool tooLarge = false;
    bool resumeRefused = false;
    bool errorStatus = false;  // its page is dropped
    bool appending = false;
    std::uint64_t resumeOffset = 0;
    std::string resumeValidator;
    std::uint64_t maxBytes = 0;
    std::uint64_t received = 0;
    Phase phase = Phase::Lookup;
    Clock::time_point phaseStart = Clock::now();
    // Headers of the latest answer (a redirect or a proxy's CONNECT answer comes first).
    std::string etag, lastModified, contentRange, statusText;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    std::uint64_t Base() const { return appending ? resumeOffset : 0; }
    std::string Validator() const
    {
        // A weak ETag cannot vouch for byte ranges.
        if (!etag.empty() && !StartsWithNoCase(etag, "W/"))
            return etag;
        return lastModified;
    }
    long Status() const
    {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
};

std::size_t Header(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<TransferState*>(user);
    const std::string_view line(data, size * count);
    if (StartsWithNoCase(line, "HTTP/")) {
        // "HTTP/1.1 404 Not Found": the status and its reason phrase.
        const std::size_t blank = line.find(' ');
        t->statusText = blank == std::string_view::npos ? std::string() : Trimmed(line.substr(blank + 1));
        t->etag.clear();
        t->lastModified.clear();
        t->contentRange.clear();
    } else if (StartsWithNoCase(line, "ETag:")) {
        t->etag = Trimmed(line.substr(5));
    } else if (StartsWithNoCase(line, "Last-Modified:")) {
        t->lastModified = Trimmed(line.substr(14));
    } else if (StartsWithNoCase(line, "Content-Range:")) {
        t->contentRange = Trimmed(line.substr(14));
    }
    return size * count;
}

// "bytes N-M/T" starting exactly where our part ends.
bool RangeStartsAt(const std::string& contentRange, std::uint64_t offset)
{
    const std::string want = "bytes " + std::to_string(offset) + "-";
    return contentRange.size() > want.size() &&
           std::equal(want.begin(), want.end(), contentRange.begin(), [](char a, char b) { return LowerAscii(a) == LowerAscii(b); });
}

// Decides, with the first body bytes, whether they continue our part or start the file.
bool OpenForBody(TransferState* t)
{
    const char* mode = "wb";
    if (t->resumeOffset > 0) {
        const long status = t->Status();
        if (status == 206) {
            const std::string v = t->Validator();
            if (!RangeStartsAt(t->contentRange, t->resumeOffset) || (!v.empty() && v != t->resumeValidator)) {
                t->resumeRefused = true;
                return false;
            }
            t->appending = true;
            mode = "ab";
        } else if (status == 416) {
            t->resumeRefused = true;
            return false;
        }
    }
    if (t->Status() >= 400) {
        t->errorStatus = true;
        return false;
    }
    curl_off_t announced = -1;
    curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    if (t->maxBytes != 0 && announced > 0 && t->Base() + static_cast<std::uint64_t>(announced) > t->maxBytes) {
        t->tooLarge = true;
        return false;
    }
    t->file.reset(OpenFile(t->path, mode));
    if (!t->file) {
        t->openFailed = true;
        return false;
    }
    return true;
}

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<TransferState*>(user);
    const std::size_t bytes = size * count;
    if (!t->file && !OpenForBody(t))
        return 0;
    if (t->maxBytes != 0 && t->Base() + t->received + bytes > t->maxBytes) {
        t->tooLarge = true;
        return 0;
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
    if (t->phase == Phase::Lookup) {
        t->phase = Phase::Connect;
        t->phaseStart = Clock::now();
    }
    return CURL_SOCKOPT_OK;
}

// Called once the connection (proxy tunnel and TLS included) stands, before the request.
int Connected(void* user, char*, char*, int, int)
{
    auto* t = static_cast<TransferState*>(user);
    if (t->phase != Phase::Transfer) {
        t->phase = Phase::Transfer;
        t->phaseStart = Clock::now();
    }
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
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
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
    return Error(Tr(ProgramText::UpdateDownloadFailed, {{"url", url}, {"cause", cause}}));
}

// The host a URL names, for the player's line; the URL itself when it names none.
std::string HostOf(const std::string& url)
{
    std::string host = url;
    if (CURLU* u = curl_url()) {
        char* h = nullptr;
        if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h)
            host = h;
        curl_free(h);
        curl_url_cleanup(u);
    }
    return host;
}

// What the player reads when the server (or the proxy) could not be reached: what happened
// in plain words, and on a second line the network library's own account of it.
Error Unreachable(const std::string& url, const std::string& proxy, const std::string& cause,
                  const std::string& detail)
{
    const std::string second = Tr(ProgramText::UpdateDownloadFailed, {{"url", url}, {"cause", detail}});
    if (proxy.empty())
        return Error(Tr(ProgramText::UpdateCouldNotReachServer,
                        {{"host", HostOf(url)}, {"cause", cause}, {"detail", second}}));
    return Error(Tr(ProgramText::UpdateCouldNotReachProxy, {{"host", proxy}, {"cause", cause}, {"detail", second}}));
}

// Why a connection was not made, from the system's error number.
std::string RefusalCause(long osError)
{
#ifdef _WIN32
    constexpr long kRefused = 10061, kNetUnreachable = 10051, kHostUnreachable = 10065;  // WSAE...
#else
    constexpr long kRefused = ECONNREFUSED, kNetUnreachable = ENETUNREACH, kHostUnreachable = EHOSTUNREACH;
#endif
    if (osError == kRefused)
        return Tr(ProgramText::CauseConnectionRefused);
    if (osError == kNetUnreachable || osError == kHostUnreachable)
        return Tr(ProgramText::CauseNoRoute);
    return Tr(ProgramText::CauseNoConnection);
}

std::string Cause(const TransferState& t, CURLcode rc)
{
    if (!t.refusal.empty())
        return t.refusal;
    return t.errorBuffer[0] != '\0' ? std::string(t.errorBuffer) : std::string(curl_easy_strerror(rc));
}

std::string Seconds(std::chrono::milliseconds ms)
{
    const auto whole = ms.count() / 1000, tenths = (ms.count() % 1000) / 100;
    return std::to_string(whole) + (tenths ? "." + std::to_string(tenths) : std::string()) + " s";
}

}  // namespace

const char* RedirectProtocolsFor(const std::string& url)
{
    return StartsWithNoCase(url, "https:") ? "https" : "http,https";
}

namespace {

// Throws for every failure; `result` learns what it can of the exchange however it ends.
void Transfer(const HttpRequest& request, HttpResult& result)
{
    const std::string& url = request.url;
    if (url.empty())
        throw Error("Download failed: no URL was given");
    GlobalInit();

    HttpEvents noEvents;
    HttpEvents& events = request.events ? *request.events : noEvents;

    // Declared first so that the handles, which point into it, go before it.
    TransferState t;
    t.path = Locate(request.targetFile);
    t.maxBytes = request.maxBytes;
    t.resumeOffset = request.resumeOffset;
    t.resumeValidator = request.resumeValidator;

    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!multi || !easy)
        throw Failure(url, "the network library is out of memory");
    CURL* e = easy.get();
    t.easy = e;

    // What the caller learns of this exchange, however it ends.
    struct Outcome {
        HttpResult& r;
        TransferState& t;
        ~Outcome()
        {
            r.status = t.Status();
            r.statusText = t.statusText.empty() ? std::to_string(r.status) : t.statusText;
            r.validator = t.Validator();
            r.resumeRefused = t.resumeRefused;
            r.resumable = !t.tooLarge && !t.resumeRefused && !t.openFailed && !r.validator.empty() &&
                          (r.status == 200 || (r.status == 206 && t.appending));
        }
    } outcome{result, t};

    std::unique_ptr<curl_slist, ListDeleter> headers;
    if (request.resumeOffset > 0) {
        curl_slist* list =
            curl_slist_append(nullptr, ("Range: bytes=" + std::to_string(request.resumeOffset) + "-").c_str());
        if (list && !request.resumeValidator.empty())
            list = curl_slist_append(list, ("If-Range: " + request.resumeValidator).c_str());
        headers.reset(list);
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    }

    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, "Ostrevan");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_SOCKOPTFUNCTION, &SocketCreated);
    curl_easy_setopt(e, CURLOPT_SOCKOPTDATA, &t);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &Connected);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, &t);
    // An information file must not make us read local files or speak other protocols, and
    // what was asked for over https must not continue in the clear.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocolsFor(url));
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // "" means no proxy at all, whatever http_proxy and friends say; with a proxy, no_proxy
    // from the environment must not send some hosts around it either.
    const std::string& proxyHost = request.proxyHost;
    curl_easy_setopt(e, CURLOPT_PROXY, proxyHost.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
    if (!proxyHost.empty() && request.proxyPort > 0 && request.proxyPort <= 65535)
        curl_easy_setopt(e, CURLOPT_PROXYPORT, static_cast<long>(request.proxyPort));
    // Our own deadlines time the first connection's lookup and connect each on its own;
    // this bounds connections made after a redirect, which we cannot watch as closely.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>((request.lookupTimeout + request.connectTimeout).count()));
    // Do not wait for a resolver thread that hangs when we give up on it.
    curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);

    // Whole bytes a stall window must bring, at least one.
    const auto minimumInWindow = static_cast<std::uint64_t>(std::max(
        1.0, std::ceil(static_cast<double>(request.minimumSpeed) * static_cast<double>(request.stallTime.count()) / 1000.0)));
    std::uint64_t windowBytes = 0;
    Phase windowPhase = Phase::Lookup;

    std::uint64_t reported = 0;
    CURLcode rc = CURLE_OK;
    {
        Attachment attached(multi.get(), e);
        t.phaseStart = Clock::now();
        const Clock::time_point started = t.phaseStart;
        for (;;) {
            int running = 0;
            const CURLMcode mc = curl_multi_perform(multi.get(), &running);
            if (mc != CURLM_OK)
                throw Failure(url, curl_multi_strerror(mc));
            if (t.received != reported) {
                reported = t.received;
                curl_off_t announced = -1;
                curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
                events.PacketReceived(announced > 0 ? t.Base() + static_cast<std::uint64_t>(announced) : 0,
                                      t.Base() + reported);
            }
            if (running == 0)
                break;
            const auto now = Clock::now();
            if (request.timeLimit.count() > 0 && now - started >= request.timeLimit)
                throw Failure(url, Tr(ProgramText::CauseNoCompleteAnswerWithin, {{"time", Seconds(request.timeLimit)}}));
            const auto elapsed = now - t.phaseStart;
            if (t.phase == Phase::Lookup && elapsed >= request.lookupTimeout)
                throw Unreachable(url, proxyHost,
                                  Tr(ProgramText::CauseNameNotFoundWithin, {{"time", Seconds(request.lookupTimeout)}}),
                                  "the name lookup timed out");
            if (t.phase == Phase::Connect && elapsed >= request.connectTimeout) {
                events.ConnectionFailed();
                throw Unreachable(url, proxyHost,
                                  Tr(ProgramText::CauseNoAnswerWithin, {{"time", Seconds(request.connectTimeout)}}),
                                  "the connection timed out");
            }
            if (t.phase == Phase::Transfer) {
                if (windowPhase != Phase::Transfer) {
                    windowPhase = Phase::Transfer;
                    windowBytes = t.received;
                }
                if (elapsed >= request.stallTime) {
                    if (t.received - windowBytes < minimumInWindow)
                        throw Failure(url, Tr(ProgramText::CauseTooSlow, {{"bytes", std::to_string(request.minimumSpeed)},
                                                                          {"time", Seconds(request.stallTime)}}));
                    t.phaseStart = now;
                    windowBytes = t.received;
                }
            }
            if (request.pump)
                request.pump();
            if (request.stop && request.stop())
                throw UpdateStopped();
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

    if (t.tooLarge)
        throw Failure(url, Tr(ProgramText::CauseFileTooLarge, {{"bytes", std::to_string(request.maxBytes)}}));
    if (t.resumeRefused || (rc == CURLE_OK && request.resumeOffset > 0 && t.Status() == 416)) {
        t.resumeRefused = true;
        throw Failure(url, Tr(ProgramText::CauseNoResume));
    }
    if (t.errorStatus || (rc == CURLE_OK && t.Status() >= 400))
        return;
    if (rc == CURLE_OK && !t.file && !t.openFailed) {  // an empty body
        t.file.reset(OpenFile(t.path, "wb"));
        if (!t.file)
            t.openFailed = true;
    }
    if (t.openFailed)
        throw CannotCreate(request.targetFile);
    if (t.file) {
        const bool closed = std::fclose(t.file.release()) == 0;
        if (t.writeFailed || !closed)
            throw UnableToWrite(request.targetFile);
    }

    switch (rc) {
    case CURLE_OK:
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        events.InvalidHost();
        throw Unreachable(url, proxyHost, Tr(ProgramText::CauseNameNotFound), "host not found (" + Cause(t, rc) + ")");
    case CURLE_COULDNT_CONNECT: {
        events.ConnectionFailed();
        long osError = 0;
        curl_easy_getinfo(e, CURLINFO_OS_ERRNO, &osError);
        throw Unreachable(url, proxyHost, RefusalCause(osError), "no connection (" + Cause(t, rc) + ")");
    }
    case CURLE_OPERATION_TIMEDOUT:
        if (t.phase == Phase::Lookup)
            throw Unreachable(url, proxyHost, Tr(ProgramText::CauseNameNotFoundInTime), "the name lookup timed out");
        events.ConnectionFailed();
        throw Unreachable(url, proxyHost, Tr(ProgramText::CauseNoAnswerInTime), "the connection timed out");
    case CURLE_PEER_FAILED_VERIFICATION:
        throw Unreachable(url, "", Tr(ProgramText::CauseCertificateNotTrusted), Cause(t, rc));
    case CURLE_SSL_CONNECT_ERROR:
        throw Unreachable(url, "", Tr(ProgramText::CauseNoSecureConnection), Cause(t, rc));
    default:
        throw Failure(url, Cause(t, rc));
    }

    const long status = t.Status();
    if (status >= 200 && status <= 299)
        events.Success();
}

}  // namespace

HttpResult HttpGet(const HttpRequest& request)
{
    HttpResult result;
    try {
        Transfer(request, result);
    } catch (const Error& e) {
        result.failure = e.what();
    }
    return result;
}

}  // namespace ostv
