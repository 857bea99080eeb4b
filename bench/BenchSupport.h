#pragma once
// What the benchmarks share: texts and a view that cost nothing, the work directory of a
// run (--keep, --dir DIR), and a run of this program in a child process whose output and
// peak memory are kept.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "langpack/TextSource.h"
#include "platform/Files.h"
#include "progress/ProgressView.h"

namespace ostv::bench {

class NameTexts : public TextSource {
public:
    std::string Text(std::string_view name) const override { return std::string(name); }
    std::uint32_t Colour(std::string_view) const override { return 0; }
};

class NoView : public ProgressView {
public:
    void LinesCleared() override {}
    void LineAdded(const std::string&) override {}
    void LastLineReplaced(const std::string&) override {}
    void GaugeChanged(int, int, int, int) override {}
};

inline double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// [--keep] [--dir DIR]: a fresh temporary directory unless DIR is given; removed at the end
// unless --keep. None (after the usage line) for other arguments.
class WorkDirectory {
public:
    static std::optional<WorkDirectory> FromArguments(int argc, char** argv)
    {
        WorkDirectory w;
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--keep") == 0) {
                w.keep_ = true;
            } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
                w.root_ = argv[++i];
            } else {
                std::fprintf(stderr, "usage: %s [--keep] [--dir DIR]\n", argv[0]);
                return std::nullopt;
            }
        }
        if (w.root_.empty()) {
            std::string tmpl = (std::filesystem::temp_directory_path() / "ostv-bench-XXXXXX").string();
            if (!::mkdtemp(tmpl.data()))
                return std::nullopt;
            w.root_ = tmpl;
        }
        return w;
    }

    const std::filesystem::path& Root() const { return root_; }
    void Finish() const
    {
        if (!keep_)
            std::filesystem::remove_all(root_);
    }

private:
    std::filesystem::path root_;
    bool keep_ = false;
};

struct ChildRun {
    std::string output;  // what the child wrote to its standard output
    bool succeeded = false;
    long maxRssKiB = 0;
};

// This program again with `args`, in a child process: its memory is measured on its own.
inline ChildRun RunSelf(const std::vector<std::string>& args)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv{const_cast<char*>("/proc/self/exe")};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv("/proc/self/exe", argv.data());
        std::_Exit(127);
    }
    ::close(fds[1]);
    ChildRun run;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        run.output.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}

// A plain copy (as the backup phase makes one), or the end of the run.
inline void Copy(const std::string& from, const std::string& to)
{
    if (!CopyFileReplacing(from, to)) {
        std::fprintf(stderr, "copy of %s failed\n", from.c_str());
        std::exit(1);
    }
}

// Every file of `dir` (not deeper) replaced by a copy of itself made as a launch's backup
// copies are made, in large writes. The kernel keeps such a file in large pieces; a generated
// one stays in the small pieces of its many small writes, which costs every later reader of it
// up to twice the mapping and copying that a player's or operator's files cost.
inline void RewriteInLargeWrites(const std::filesystem::path& dir)
{
    for (const auto& e : std::filesystem::directory_iterator(dir))
        if (e.is_regular_file())
            Copy(e.path().string(), e.path().string());
}

// A game directory of hard links to the pristine files (and those of its Patches): a launch
// replaces files by rename, so the pristine ones stay as they are.
inline void LinkGame(const std::filesystem::path& pristine, const std::filesystem::path& game)
{
    namespace fs = std::filesystem;
    fs::remove_all(game);
    fs::create_directories(game / "Patches" / "Backup");
    for (const auto& e : fs::directory_iterator(pristine))
        if (e.is_regular_file())
            fs::create_hard_link(e.path(), game / e.path().filename());
    for (const auto& e : fs::directory_iterator(pristine / "Patches"))
        if (e.is_regular_file())
            fs::create_hard_link(e.path(), game / "Patches" / e.path().filename());
}

}  // namespace ostv::bench
