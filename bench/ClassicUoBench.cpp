// Times the first and a repeated launch of a ClassicUO profile on full-size synthetic client
// files (backup, patched copies, settings and override file; the client is not started)
// against a plain copy of every file the first launch writes, taken in turns in the same
// run, and counts the bytes each launch writes.
//   ostv-bench-classicuo [--keep] [--dir DIR]
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Synth.h"
#include "launch/Launch.h"
#include "platform/Files.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "progress/Progress.h"
#include "settings/IniFile.h"

namespace fs = std::filesystem;
using namespace ostv;

namespace {

constexpr int kRounds = 5;

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Every regular file under a folder: its identity, time and size, to find what a launch wrote.
struct FileState {
    ino_t inode;
    std::int64_t time;
    std::uint64_t size;
    bool operator==(const FileState&) const = default;
};
std::map<std::string, FileState> Files(const fs::path& root)
{
    std::map<std::string, FileState> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        if (e.is_regular_file() && ::stat(e.path().c_str(), &st) == 0)
            out[e.path().string()] = {st.st_ino, st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                                      static_cast<std::uint64_t>(st.st_size)};
    }
    return out;
}

struct Written {
    std::uint64_t bytes = 0;
    std::uint64_t dataBytes = 0;  // of the game's data files and their copies
    std::vector<std::string> files;
};
Written Compare(const std::map<std::string, FileState>& before, const std::map<std::string, FileState>& after)
{
    Written w;
    for (const auto& [path, state] : after) {
        const auto it = before.find(path);
        if (path.ends_with("ostv.lock") || (it != before.end() && it->second == state))
            continue;
        w.bytes += state.size;
        if (path.ends_with(".mul") || path.ends_with(".idx"))
            w.dataBytes += state.size;
        w.files.push_back(path);
    }
    return w;
}

// The pristine files linked, and one ClassicUO profile on the patch set.
void MakeGame(const fs::path& pristine, const fs::path& game, const fs::path& cuo)
{
    bench::LinkGame(pristine, game);
    const std::string client = (cuo / "ClassicUO").string();
    FILE* ini = std::fopen((game / "ostv.ini").c_str(), "wb");
    std::fprintf(ini, "[Custom]\r\nRunClient=0\r\n[Clients]\r\nClient#0Account=bench\r\nClient#0Client=%s\r\n"
                      "Client#0Patch=BENCH\r\nClient#0Shard=Bench\r\nClient#0IP=\r\nClient#0PW=nop\r\n",
                 client.c_str());
    std::fclose(ini);
}

double Launch(const fs::path& game)
{
    bench::NoView view;
    MessageList box{&view};
    Gauge gauge{&view};
    bench::NameTexts texts;
    Progress progress{box, gauge, texts};
    IniFile settings((game / "ostv.ini").string());
    Launcher launcher(LaunchEnvironment{GameDirectory(game.string() + "/"), settings, progress});
    LaunchResult result = LaunchResult::Finished;
    const double seconds = Seconds([&] { result = launcher.Run(0); });
    if (result != LaunchResult::Finished) {
        std::fprintf(stderr, "the launch did not finish\n");
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv)
{
    const auto work = bench::WorkDirectory::FromArguments(argc, argv);
    if (!work)
        return 2;
    const fs::path& root = work->Root();
    const fs::path pristine = root / "client";
    const fs::path game = root / "game";
    const fs::path cuo = root / "ClassicUO";
    const fs::path scratch = root / "scratch";
    fs::create_directories(cuo);
    fs::create_directories(scratch);
    std::FILE* f = std::fopen((cuo / "ClassicUO").c_str(), "wb");
    std::fclose(f);

    std::printf("Generating full-size client files in %s ...\n", root.string().c_str());
    synth::WriteClient((pristine).string(), 1);
    synth::WritePatchSet(pristine.string(), "BENCH", 1);

    double first = 1e9, again = 1e9, copy = 1e9;
    Written firstWritten, againWritten;
    for (int i = 0; i < kRounds; ++i) {
        MakeGame(pristine, game, cuo);
        ::sync();
        const auto before = Files(game);
        first = std::min(first, Launch(game));
        const auto afterFirst = Files(game);
        firstWritten = Compare(before, afterFirst);
        ::sync();
        again = std::min(again, Seconds([&] { Launch(game); }));
        againWritten = Compare(afterFirst, Files(game));

        // The copy writes the same files anew, each from the launch's own output.
        fs::remove_all(scratch);
        fs::create_directories(scratch);
        ::sync();
        copy = std::min(copy, Seconds([&] {
            int n = 0;
            for (const std::string& from : firstWritten.files)
                if (!CopyFileReplacing(from, (scratch / std::to_string(n++)).string()))
                    std::exit(1);
        }));
    }

    std::printf("\nfirst launch of a ClassicUO profile %8.1f ms   copy %8.1f ms   ratio %.2f (target <= 1.5)\n",
                first * 1e3, copy * 1e3, first / copy);
    std::printf("  bytes written: %.1f MB in %zu files (the copy the same)\n", firstWritten.bytes / 1e6,
                firstWritten.files.size());
    std::printf("repeated launch                    %8.1f ms   (target <= 50 ms)\n", again * 1e3);
    std::printf("  bytes written: %llu, of them in data files %llu (target 0)\n",
                static_cast<unsigned long long>(againWritten.bytes),
                static_cast<unsigned long long>(againWritten.dataBytes));
    work->Finish();
    return 0;
}
