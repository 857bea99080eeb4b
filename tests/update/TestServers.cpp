#include "TestServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace ostv::test {

namespace {

sockaddr_in Loopback(int port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// A full connect serves as the probe; the socket is closed at once.
bool Accepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const sockaddr_in a = Loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Binding to port 0 lets the kernel pick a free port, which getsockname reads back; on any failure
// the socket is closed before the throw.
int BoundSocket(int backlog, int* port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    *port = ntohs(a.sin_port);
    return fd;
}

// A child that never accepted is destroyed when its attempt ends, which kills it; five attempts of
// up to 20 s each are made before giving up.
template <class Start>
std::unique_ptr<ChildProcess> StartListening(Start start, int* port, const char* what)
{
    // The free port can be taken between our look and the child's bind: try a few.
    for (int attempt = 0; attempt < 5; ++attempt) {
        *port = FreePort();
        auto child = start(*port);
        if (WaitUntilAccepting(*port, *child))
            return child;
    }
    throw std::runtime_error(std::string(what) + " did not start");
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& logFile)
{
    // The pointers stay valid until execvp because argv is not touched after fork; const_cast is
    // needed since execvp takes non-const char pointers.
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The parent's pid is taken before fork, so the child can tell that the parent died before the
    // death signal was set up.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        // Never outlive a test that crashed.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent has already gone, the death signal will never come, so the child exits
        // instead of running unsupervised.
        if (::getppid() != parent)
            ::_exit(127);
        // Output is appended to the log, and stdin comes from /dev/null so the child never reads
        // the terminal.
        const int out = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        if (in >= 0)
            ::dup2(in, 0);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
}

ChildProcess::~ChildProcess()
{
    // pid_ is -1 once Running has reaped the child, so an ended child is not signalled or waited
    // for again.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool ChildProcess::Running()
{
    if (pid_ <= 0)
        return false;
    // A non-blocking reap: once the child has ended, pid_ is cleared so neither Running nor the
    // destructor touches that pid again.
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

int FreePort()
{
    int port = 0;
    // The port is free only at this moment; the socket is closed before returning, which is why
    // StartListening retries.
    const int fd = BoundSocket(1, &port);
    ::close(fd);
    return port;
}

bool WaitUntilAccepting(int port, ChildProcess& child)
{
    // Polls every 50 ms for up to 20 s, and gives up early with false when the child has exited.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!child.Running())
            return false;
        if (Accepts(port))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

HttpServer::HttpServer(const std::string& dir, const std::string& logDir)
{
    // The lambda captures dir and logDir by reference, which is fine because StartListening calls
    // it before the constructor returns.
    process_ = StartListening(
        [&](int port) {
            return std::make_unique<ChildProcess>(
                std::vector<std::string>{Python(), "-m", "http.server", "--bind", "127.0.0.1",
                                         std::to_string(port), "--directory", dir},
                logDir + "http-server.log");
        },
        &port_, "python3 -m http.server");
}

std::string HttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

EdgeServer::EdgeServer(const std::string& workDir, bool tls, const std::string& wwwDir)
    : tls_(tls), logFile_(workDir + (tls ? "edge-server-tls.log" : "edge-server.log"))
{
    std::vector<std::string> tail;
    if (tls) {
        RunIn(workDir, "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
                       "-addext subjectAltName=IP:127.0.0.1 -keyout edge.key -out edge.crt");
        tail = {"--cert", workDir + "edge.crt", "--key", workDir + "edge.key"};
    }
    if (!wwwDir.empty())
        tail.insert(tail.end(), {"--www", wwwDir});
    // tail is built once and appended to the command of each attempt, whose port differs.
    process_ = StartListening(
        [&](int port) {
            std::vector<std::string> argv{Python(), OSTV_UPDATE_TEST_DIR "/edge_server.py", std::to_string(port)};
            argv.insert(argv.end(), tail.begin(), tail.end());
            return std::make_unique<ChildProcess>(argv, logFile_);
        },
        &port_, "edge_server.py");
}

std::string EdgeServer::Url(const std::string& path) const
{
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/" + path;
}

std::string EdgeServer::Log() const
{
    // Reads the whole log; a missing file gives an empty string.
    std::ifstream in(logFile_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TinyProxy::TinyProxy(const std::string& workDir) : logFile_(workDir + "tinyproxy.log")
{
    process_ = StartListening(
        [&](int port) {
            // The configuration is rewritten on every attempt because it names that attempt's
            // port; -d keeps tinyproxy in the foreground, so the child is the proxy itself.
            const std::string conf = workDir + "tinyproxy.conf";
            std::ofstream c(conf, std::ios::trunc);
            c << "Port " << port << "\n"
              << "Listen 127.0.0.1\n"
              << "Timeout 30\n"
              << "LogFile \"" << logFile_ << "\"\n"
              << "LogLevel Info\n"
              << "PidFile \"" << workDir << "tinyproxy.pid\"\n"
              << "MaxClients 10\n"
              << "Allow 127.0.0.1\n";
            c.close();
            return std::make_unique<ChildProcess>(
                std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", conf}, workDir + "tinyproxy.out");
        },
        &port_, "tinyproxy");
}

std::string TinyProxy::Log() const
{
    std::ifstream in(logFile_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Backlog 0 and no accept ever, so only the kernel's smallest queue takes connections.
SilentListener::SilentListener() { fd_ = BoundSocket(0, &port_); }

SilentListener::~SilentListener()
{
    for (int f : fillers_)
        ::close(f);
    ::close(fd_);
}

void SilentListener::Saturate()
{
    // Connect until one attempt is left hanging: the queue is full from then on.
    for (int i = 0; i < 16; ++i) {
        // Non-blocking, so a connect that cannot complete returns EINPROGRESS instead of blocking.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        fillers_.push_back(fd);
        const sockaddr_in a = Loopback(port_);
        // A connect that completes at once went into the queue; the next filler is tried.
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0)
            continue;
        if (errno != EINPROGRESS)
            throw std::runtime_error("unexpected connect failure");
        fd_set w;
        FD_ZERO(&w);
        FD_SET(fd, &w);
        timeval tv{0, 300000};
        // If the socket is not writable within 300 ms, the handshake is left hanging and the queue
        // is full; a writable socket means the loop tries again, up to 16 fillers.
        if (::select(fd + 1, nullptr, &w, nullptr, &tv) == 0)
            return;
    }
    throw std::runtime_error("the accept queue never filled");
}

void RunIn(const std::string& dir, const std::string& command)
{
    // The directory is wrapped in single quotes and all output is discarded; any non-zero status
    // throws.
    const std::string line = "cd '" + dir + "' && " + command + " >/dev/null 2>&1";
    if (std::system(line.c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// OSTV_PYTHON is a macro defined by the build.
std::string Python() { return OSTV_PYTHON; }

}  // namespace ostv::test
