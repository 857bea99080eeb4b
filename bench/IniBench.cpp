// Peak memory and time of reading an update information file of 50 MB of line breaks, as the
// auto-update reads it (six keys, one file object), against reading its bytes once, each in
// a process of its own.
//   ostv-bench-ini [MEGABYTES]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/Files.h"
#include "settings/IniFile.h"

namespace fs = std::filesystem;
using namespace ostv;

namespace {

// seconds is wall time from just before the fork until the child is reaped, so it includes
// starting and ending the process; peakMiB is the child's ru_maxrss converted to MiB.
struct Figures {
    double seconds;
    double peakMiB;
};

// Runs `work` in a child and returns its time and peak resident memory.
Figures InChild(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves through _exit, which skips stdio flushing and static destructors, so
        // buffers copied from the parent are not written twice. A work that finds a wrong result
        // ends with std::_Exit(1) instead.
        work();
        ::_exit(0);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // A nonzero exit, such as a failed check in `work`, or death by a signal, ends the whole
    // benchmark with status 1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the child failed\n");
        std::exit(1);
    }
    // On Linux ru_maxrss is in KiB, so 51 300 KiB becomes about 50.1 MiB.
    return {took.count(), usage.ru_maxrss / 1024.0};
}

}  // namespace

int main(int argc, char** argv)
{
    // strtoul gives 0 for a non-numeric argument, which leaves a file holding only the section
    // lines.
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    const fs::path dir = fs::temp_directory_path() / ("ostv-bench-ini-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "ostvupdt.inf").string();
    {
        // megabytes << 20 line breaks: 50 gives 52 428 800 bytes of '\n' before the single
        // section, so the reader has to pass all of them to reach the keys.
        std::string content(megabytes << 20, '\n');
        content += "[AutoUpdate]\r\nVersion=3\r\nBaseVersion=2\r\n";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }

    const Figures baseline = InChild([&] {
        if (!ReadWholeFile(path))
            std::_Exit(1);
    });
    const Figures reads = InChild([&] {
        const IniFile info(path);
        int sum = 0;
        sum += info.ReadInteger("AutoUpdate", "Version", 0);
        sum += info.ReadInteger("AutoUpdate", "BaseVersion", 0);
        sum += static_cast<int>(info.ReadString("AutoUpdate", "BaseDatafile", "").size());
        sum += static_cast<int>(info.ReadString("AutoUpdate", "Datafile", "").size());
        sum += info.ReadInteger("AutoUpdate", "Version", 0);
        sum += info.ReadInteger("AutoUpdate", "BaseVersion", 0);
        // Version 3 and BaseVersion 2, read twice each, give 10. The two absent file keys add a
        // length of 0 each, so any other sum means a key was misread.
        if (sum != 10)
            std::_Exit(1);
    });

    std::printf("information file of %zu MB of line breaks\n", megabytes);
    std::printf("read its bytes once     %7.2f s  peak %8.1f MiB\n", baseline.seconds, baseline.peakMiB);
    std::printf("six reads of its keys   %7.2f s  peak %8.1f MiB   ratio %.2f time, %.2f memory\n", reads.seconds,
                reads.peakMiB, reads.seconds / baseline.seconds, reads.peakMiB / baseline.peakMiB);
    // The error_code overload keeps a failed removal from throwing after the figures are printed.
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
