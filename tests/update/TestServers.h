#pragma once
// Servers the update tests start and stop themselves, all on 127.0.0.1.
#include <memory>
#include <string>
#include <vector>

namespace ostv::test {

// A child process whose output goes to a file; killed and reaped when destroyed.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string>& argv, const std::string& logFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    bool Running();

private:
    int pid_ = -1;
};

// A port on 127.0.0.1 that nothing listens on at the moment of the call.
int FreePort();

// Waits until 127.0.0.1:port accepts a connection or the child has ended; false on failure.
bool WaitUntilAccepting(int port, ChildProcess& child);

// `python3 -m http.server` serving `dir`.
class HttpServer {
public:
    HttpServer(const std::string& dir, const std::string& logDir);
    int Port() const { return port_; }
    std::string Url(const std::string& path) const;

private:
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

// edge_server.py: /hopN answers "arrived" after N redirects, /to-file redirects to a local
// file, /endless and /trickle never end or crawl, /files/NAME serves `wwwDir` with ranges,
// /cut/N/NAME breaks off after N bytes; with `tls`, HTTPS with a self-signed certificate
// made for the test. Log() lists the range requests.
class EdgeServer {
public:
    EdgeServer(const std::string& workDir, bool tls, const std::string& wwwDir = "");
    std::string Url(const std::string& path) const;
    std::string Log() const;

private:
    bool tls_;
    std::string logFile_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

// tinyproxy in the foreground with its own configuration; its log shows each request.
class TinyProxy {
public:
    explicit TinyProxy(const std::string& workDir);
    int Port() const { return port_; }
    std::string Log() const;

private:
    std::string logFile_;
    int port_ = 0;
    std::unique_ptr<ChildProcess> process_;
};

// A listening socket that is never accepted from: connections complete in the kernel and
// then hear nothing. With Saturate(), the accept queue is full and further connection
// attempts are left unanswered, so connecting never completes.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int Port() const { return port_; }
    void Saturate();

private:
    int fd_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

// Runs a shell command line in `dir`; throws when it fails.
void RunIn(const std::string& dir, const std::string& command);

// The Python interpreter the build found.
std::string Python();

}  // namespace ostv::test
