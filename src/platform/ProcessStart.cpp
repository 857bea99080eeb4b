/*
 * Starts POSIX programs without a shell in two ways. StartDetached forks twice, so the started
 * program is handed over to init and never becomes a zombie of ours. It learns of a failure in the
 * child through a close-on-exec pipe: a successful exec closes the pipe with nothing written,
 * while a failed step writes a ChildFailure record into it. RunCapturing spawns the program with
 * standard input and error on /dev/null and standard output into a pipe. It reads until end of
 * file, an end-marker line or a deadline, then reaps the child or kills it. FindProgram resolves a
 * name on PATH.
 */
#include "platform/ProcessStart.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostv {

namespace {

// The pointers point into the program and args strings, so both must outlive the vector and stay
// unchanged. The closing nullptr is the terminator that execve and posix_spawn expect.
std::vector<char*> Argv(std::string& program, std::vector<std::string>& args)
{
    std::vector<char*> argv{program.data()};
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

void WaitFor(pid_t pid, int* status)
{
    // The wait is retried only when a signal interrupted it; any other error ends the loop.
    while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
    }
}

// What went wrong in a child, sent back through a pipe that its exec closes.
struct ChildFailure {
    // Step codes that StartDetached's switch turns into messages; the default branch covers 3.
    int step;  // 1 working directory, 2 exec, 3 fork
    int error;
};

void SendFailure(int fd, int step)
{
    // errno is taken first, before any other call can change it. write is async-signal-safe, so
    // this is allowed after fork.
    const ChildFailure f{step, errno};
    [[maybe_unused]] const auto n = ::write(fd, &f, sizeof f);
}

}  // namespace

std::string FindProgram(const std::string& name)
{
    if (name.empty())
        return {};
    // A name containing a slash is checked as given and never searched on PATH.
    if (name.find('/') != std::string::npos)
        return ::access(name.c_str(), X_OK) == 0 ? name : std::string();
    const char* path = std::getenv("PATH");
    // An unset or empty PATH falls back to a fixed list of directories.
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        // An empty PATH entry stands for the current directory: with "/usr/bin::/bin", "./name" is
        // the second candidate.
        const std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        dirs.remove_prefix(colon + 1);
    }
}

std::string StartDetached(const std::string& program, const std::vector<std::string>& args,
                          const std::string& workingDirectory)
{
    // Everything the children need is made here: after fork only async-signal-safe calls.
    std::string arg0 = program;
    // Copies are made because Argv needs mutable char data. All allocation happens here, before
    // fork.
    std::vector<std::string> rest = args;
    const std::vector<char*> argv = Argv(arg0, rest);
    int failures[2];
    // Close-on-exec on both ends: a successful execve closes the child's write end, so the
    // parent's read sees end of file and no error record.
    if (::pipe2(failures, O_CLOEXEC) != 0)
        return std::strerror(errno);

    // Double fork: the started program belongs to no one here, so it never becomes our
    // zombie, and we wait only for the short-lived middle child.
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::setsid();
        const pid_t child = ::fork();
        if (child == 0) {
            if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0) {
                SendFailure(failures[1], 1);
                ::_exit(127);
            }
            ::execve(program.c_str(), argv.data(), environ);
            SendFailure(failures[1], 2);
            ::_exit(127);
        }
        // When the second fork fails, the middle child reports step 3. It exits 0 in every case,
        // leaving any grandchild to be adopted by init.
        if (child < 0)
            SendFailure(failures[1], 3);
        ::_exit(0);
    }
    // Saved at once, because the following close may change errno.
    const int forkError = errno;
    ::close(failures[1]);
    if (middle < 0) {
        ::close(failures[0]);
        return std::string("cannot create a process: ") + std::strerror(forkError);
    }
    // Waiting reaps only the middle child. The read below still blocks until the grandchild has
    // either exec'd or written its failure, because it holds the write end until then.
    WaitFor(middle, nullptr);
    // End of file without a word: the program's exec closed the pipe, so it runs.
    ChildFailure f{};
    ssize_t n;
    while ((n = ::read(failures[0], &f, sizeof f)) < 0 && errno == EINTR) {
    }
    ::close(failures[0]);
    // Zero bytes (end of file) means the exec succeeded. Only a complete record is reported as a
    // failure.
    if (n != static_cast<ssize_t>(sizeof f))
        return {};
    switch (f.step) {
    case 1:
        return "cannot enter the directory " + workingDirectory + ": " + std::strerror(f.error);
    case 2:
        return "cannot run " + program + ": " + std::strerror(f.error);
    default:
        return std::string("cannot create a process: ") + std::strerror(f.error);
    }
}

CapturedRun RunCapturing(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnv, const std::string& endMarker,
                         int timeoutMs)
{
    CapturedRun run;
    // extraEnv comes first; an inherited entry is dropped when extraEnv sets the same name. Names
    // are compared with their '=' included, so "LANG=C" replaces an inherited LANG but not
    // LANGUAGE.
    std::vector<std::string> envOwned = extraEnv;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& x : extraEnv)
            replaced = replaced || std::string_view(x).substr(0, x.find('=') + 1) == name;
        if (!replaced)
            envOwned.emplace_back(entry);
    }
    std::vector<char*> env;
    for (std::string& e : envOwned)
        env.push_back(e.data());
    env.push_back(nullptr);
    std::string arg0 = program;
    std::vector<std::string> rest = args;
    const std::vector<char*> argv = Argv(arg0, rest);

    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        run.problem = std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 0 reads /dev/null, 1 is the pipe's write end and 2 writes to /dev/null. dup2
    // clears close-on-exec on descriptor 1, so it survives the exec.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns its error number rather than setting errno.
    const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        run.problem = "cannot run " + program + ": " + std::strerror(rc);
        return run;
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Clamped to 0 past the deadline, so poll returns at once instead of waiting.
    auto remainingMs = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    };
    const std::string markerLine = endMarker + "\n";
    bool ended = false;
    while (!ended) {
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, remainingMs());
        if (ready < 0 && errno == EINTR)
            continue;
        // A timeout (0) leaves ended false, which skips the reaping loop and leads to the kill
        // below.
        if (ready <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ended = true;
            break;
        }
        run.output.append(buffer, static_cast<std::size_t>(n));
        if (!endMarker.empty()) {
            const auto at = run.output.find(markerLine);
            // The marker must fill a whole line. With "END": "x\nEND\n" matches at 2 and output
            // becomes "x\n", while "xEND\n" does not match. The whole output is searched again
            // after each read, so a marker split across two reads is still found.
            if (at != std::string::npos && (at == 0 || run.output[at - 1] == '\n')) {
                run.output.resize(at);
                run.sawEndMarker = true;
                ended = true;
            }
        }
    }
    ::close(out[0]);

    int status = 0;
    bool exited = false;
    // After output has ended, the exit status is polled every 2 ms until the deadline. A waitpid
    // error other than EINTR ends the loop with exited still false.
    while (ended && !exited) {
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid || (w < 0 && errno != EINTR)) {
            exited = w == pid;
            break;
        }
        if (remainingMs() == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Also reached after a read timeout. SIGKILL followed by a blocking wait makes sure the child
    // is reaped. The message shows whole seconds: 1500 ms shows as "1 s".
    if (!exited) {
        ::kill(pid, SIGKILL);
        WaitFor(pid, &status);
        run.problem = program + " did not finish within " + std::to_string(timeoutMs / 1000) + " s";
        return run;
    }
    run.finished = true;
    // A child ended by a signal gets -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace ostv
