// Times each install and a whole first launch against plain copies of the same bytes made
// in the same run, on full-size synthetic client files in a temporary directory.
//   ostv-bench-patch [--keep] [--dir DIR]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Synth.h"
#include "patch/IndexedPatcher.h"
#include "patch/MapPatcher.h"
#include "patch/PatchEngine.h"
#include "patch/VerdataPatcher.h"
#include "platform/Files.h"
#include "progress/Progress.h"
#include "settings/IniFile.h"

namespace fs = std::filesystem;
using namespace ostv;

namespace {

constexpr int kRounds = 5;
constexpr std::uint32_t kVerdataSource = 60000;
constexpr std::uint32_t kVerdataAdded = 65536 - kVerdataSource;

class NameTexts : public TextSource {
public:
    std::string Text(std::string_view name) const override { return std::string(name); }
    std::uint32_t Colour(std::string_view) const override { return 0; }
};

class CountingView : public ProgressView {
public:
    void LinesCleared() override {}
    void LineAdded(const std::string&) override {}
    void LastLineReplaced(const std::string&) override {}
    void GaugeChanged(int, int, int, int) override { ++redraws; }
    int redraws = 0;
};

struct Quiet {
    CountingView view;
    MessageList box{&view};
    Gauge gauge{&view};
    NameTexts texts;
    Progress progress{box, gauge, texts};
};

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of a few rounds, each writing new files (replacing a file costs the freeing of the
// old one) after the disk has caught up with the writes before it.
double Best(const std::vector<std::string>& outputs, const std::function<void()>& work)
{
    double best = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        for (const std::string& f : outputs)
            fs::remove(f);
        ::sync();
        best = std::min(best, Seconds(work));
    }
    return best;
}

void Copy(const std::string& from, const std::string& to)
{
    if (!CopyFileReplacing(from, to)) {
        std::fprintf(stderr, "copy of %s failed\n", from.c_str());
        std::exit(1);
    }
}

std::string P(const fs::path& p) { return p.string(); }

// The first launch of a fresh game directory: backup phase and the four installs.
int RunLaunch(const std::string& game)
{
    Quiet q;
    IniFile settings(game + "/ostv.ini");
    IniFile patchSet(game + "/Patches/BENCH.ini");
    PatchRun run{game + "/", settings, q.progress, "BENCH", &patchSet, "Bench"};
    const PatchFlags all{true, true, true, true};
    int redraws[4];
    double phaseSeconds[5];
    const double seconds = Seconds([&] {
        phaseSeconds[0] = Seconds([&] { RunBackupPhase(run, all); });
        ReportPatchHeading(run, "1.0");
        const std::function<void(PatchRun&, bool)> phases[] = {RunStaticsPhase, RunMapPhase, RunMultiPhase,
                                                               RunVerdataPhase};
        for (int i = 0; i < 4; ++i) {
            q.view.redraws = 0;
            phaseSeconds[i + 1] = Seconds([&] { phases[i](run, true); });
            redraws[i] = q.view.redraws;
        }
    });
    std::printf("%.6f %d %d %d %d %d %.6f %.6f %.6f %.6f %.6f\n", seconds, redraws[0], redraws[1], redraws[2],
                redraws[3], run.errorFlag ? 1 : 0, phaseSeconds[0], phaseSeconds[1], phaseSeconds[2],
                phaseSeconds[3], phaseSeconds[4]);
    return 0;
}

// A game directory of hard links to the pristine files: the launch replaces its data files
// by rename, so the pristine ones stay as they are.
void MakeGame(const fs::path& pristine, const fs::path& game)
{
    fs::remove_all(game);
    fs::create_directories(game / "Patches" / "Backup");
    for (const auto& e : fs::directory_iterator(pristine))
        if (e.is_regular_file())
            fs::create_hard_link(e.path(), game / e.path().filename());
    for (const auto& e : fs::directory_iterator(pristine / "Patches"))
        if (e.is_regular_file())
            fs::create_hard_link(e.path(), game / "Patches" / e.path().filename());
}

struct LaunchResult {
    double seconds = 0;
    double phases[5] = {};  // backup, statics, map, multi, verdata
    int redraws[4] = {};
    bool errorFlag = false;
    long maxRssKiB = 0;
};

LaunchResult Launch(const char* self, const fs::path& game)
{
    int fds[2];
    if (::pipe(fds) != 0)
        std::exit(1);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], 1);
        ::close(fds[0]);
        ::close(fds[1]);
        const std::string dir = game.string();
        ::execl(self, self, "--launch", dir.c_str(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    LaunchResult r;
    int flag = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(out.c_str(), "%lf %d %d %d %d %d %lf %lf %lf %lf %lf", &r.seconds, &r.redraws[0], &r.redraws[1],
                    &r.redraws[2], &r.redraws[3], &flag, &r.phases[0], &r.phases[1], &r.phases[2], &r.phases[3],
                    &r.phases[4]) != 11) {
        std::fprintf(stderr, "the launch failed: %s\n", out.c_str());
        std::exit(1);
    }
    r.errorFlag = flag != 0;
    r.maxRssKiB = usage.ru_maxrss;
    return r;
}

void Line(const char* what, double work, double copy, double target)
{
    std::printf("%-34s %8.1f ms   copy %8.1f ms   ratio %.2f (target <= %.1f)\n", what, work * 1e3, copy * 1e3,
                work / copy, target);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--launch") == 0)
        return RunLaunch(argv[2]);

    bool keep = false;
    fs::path root;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--keep") == 0)
            keep = true;
        else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            root = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--keep] [--dir DIR]\n", argv[0]);
            return 2;
        }
    }
    if (root.empty()) {
        std::string tmpl = (fs::temp_directory_path() / "ostv-bench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            return 1;
        root = tmpl;
    }
    const fs::path pristine = root / "client";
    const fs::path scratch = root / "scratch";
    fs::create_directories(scratch);

    std::printf("Generating full-size client files in %s ...\n", root.string().c_str());
    synth::WriteClient(P(pristine), 1);
    synth::WriteVerdata(P(pristine / "verdata.mul"), 1, kVerdataSource, 512);
    synth::PatchSetOptions options;
    options.verdataBlocks = kVerdataSource;
    options.verdataReplaced = 3000;
    options.verdataAdded = kVerdataAdded;
    options.verdataMaxLength = 512;
    synth::WritePatchSet(P(pristine), "BENCH", 1, options);
    const fs::path pch = pristine / "Patches";

    Quiet q;
    const auto c = [&](const char* name) { return P(pristine / name); };
    const auto s = [&](const char* name) { return P(scratch / name); };

    // Each install against the copy of what it rebuilds.
    const double staticsCopy = Best({s("statics0.mul"), s("staidx0.mul")}, [&] {
        Copy(c("statics0.mul"), s("statics0.mul"));
        Copy(c("staidx0.mul"), s("staidx0.mul"));
    });
    const double staticsMerge = Best({s("statics0.mul"), s("staidx0.mul")}, [&] {
        MergeIndexed(kStaticsFormat,
                     {c("staidx0.mul"), c("statics0.mul"), P(pch / "BENCH_staidx0.pch"), P(pch / "BENCH_statics0.pch"),
                      s("staidx0.mul"), s("statics0.mul")},
                     q.progress);
    });
    const double mapCopy = Best({s("map0.mul")}, [&] { Copy(c("map0.mul"), s("map0.mul")); });
    const double mapPatch =
        Best({s("map0.mul")}, [&] { PatchMap(kMapGeometry, c("map0.mul"), P(pch / "BENCH_map0.pch"), s("map0.mul"), q.progress); });
    const double multiCopy = Best({s("multi.mul"), s("multi.idx")}, [&] {
        Copy(c("multi.mul"), s("multi.mul"));
        Copy(c("multi.idx"), s("multi.idx"));
    });
    const double multiMerge = Best({s("multi.mul"), s("multi.idx")}, [&] {
        MergeIndexed(kMultiFormat,
                     {c("multi.idx"), c("multi.mul"), P(pch / "BENCH_Multiidx.pch"), P(pch / "BENCH_Multi.pch"),
                      s("multi.idx"), s("multi.mul")},
                     q.progress);
    });
    const double verdataCopy = Best({s("verdata.mul")}, [&] { Copy(c("verdata.mul"), s("verdata.mul")); });
    const double verdataMerge =
        Best({s("verdata.mul")}, [&] { MergeVerdata(c("verdata.mul"), P(pch / "BENCH_Verdata.pch"), s("verdata.mul"), q.progress); });
    const int verdataBlocks = q.gauge.Maximum();

    // The whole first launch, in a process of its own for its peak memory, against the copy
    // of every file it writes.
    const char* written[] = {"statics0.mul", "staidx0.mul", "map0.mul", "multi.mul", "multi.idx", "verdata.mul"};
    LaunchResult launch;
    launch.seconds = 1e9;
    std::uint64_t bytesWritten = 0;
    for (int i = 0; i < kRounds; ++i) {
        MakeGame(pristine, root / "game");
        ::sync();
        const LaunchResult r = Launch("/proc/self/exe", root / "game");
        if (r.errorFlag) {
            std::fprintf(stderr, "the launch set the error flag\n");
            return 1;
        }
        if (r.seconds < launch.seconds)
            launch = r;
        launch.maxRssKiB = std::max(launch.maxRssKiB, r.maxRssKiB);
    }
    // As in the launch: the backup copies are new files, the data files are replaced.
    std::vector<std::pair<std::string, std::string>> copies;
    std::vector<std::string> newFiles;
    for (const char* f : written) {
        copies.push_back({P(root / "game" / "Patches" / "Backup" / f), s((std::string("backup-") + f).c_str())});
        newFiles.push_back(copies.back().second);
    }
    for (const char* f : written) {
        copies.push_back({P(root / "game" / f), s(f)});
        Copy(copies.back().first, copies.back().second);
    }
    for (const auto& [from, to] : copies)
        bytesWritten += fs::file_size(from);
    const double launchCopy = Best(newFiles, [&] {
        for (const auto& [from, to] : copies)
            Copy(from, to);
    });

    std::printf("\n");
    Line("statics merge", staticsMerge, staticsCopy, 1.5);
    Line("map patch", mapPatch, mapCopy, 1.3);
    Line("multi merge", multiMerge, multiCopy, 0);
    char verdataLine[64];
    std::snprintf(verdataLine, sizeof verdataLine, "verdata merge (%d blocks)", verdataBlocks);
    Line(verdataLine, verdataMerge, verdataCopy, 2.0);
    Line("first launch (backup + 4 installs)", launch.seconds, launchCopy, 1.5);
    std::printf("  of which: backup %.1f ms, statics %.1f ms, map %.1f ms, multi %.1f ms, verdata %.1f ms\n",
                launch.phases[0] * 1e3, launch.phases[1] * 1e3, launch.phases[2] * 1e3, launch.phases[3] * 1e3,
                launch.phases[4] * 1e3);
    std::printf("bytes written by the launch: %.1f MB\n", bytesWritten / 1e6);
    std::printf("peak resident memory of the launch: %.1f MiB (target <= 64)\n", launch.maxRssKiB / 1024.0);
    std::printf("gauge redraws per phase: statics %d, map %d, multi %d, verdata %d (target <= 101)\n",
                launch.redraws[0], launch.redraws[1], launch.redraws[2], launch.redraws[3]);

    if (!keep)
        fs::remove_all(root);
    return 0;
}
