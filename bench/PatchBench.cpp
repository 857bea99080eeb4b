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

#include "BenchSupport.h"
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

constexpr int kRounds = 7;
constexpr std::uint32_t kVerdataSource = 60000;
constexpr std::uint32_t kVerdataAdded = 65536 - kVerdataSource;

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
    bench::NameTexts texts;
    Progress progress{box, gauge, texts};
};

using bench::Copy;
using bench::Seconds;

// The best of a few rounds of a piece of work and of the plain copy it is measured against,
// taken in turns so that both meet the same background load; every round writes new files
// (replacing a file costs the freeing of the old one) after the disk has caught up with the
// writes before it.
struct Pair {
    double work = 1e9;
    double copy = 1e9;
};

Pair Compare(const std::vector<std::string>& outputs, const std::function<void()>& work,
             const std::function<void()>& copy)
{
    Pair best;
    for (int i = 0; i < kRounds; ++i) {
        for (double* slot : {&best.copy, &best.work}) {
            for (const std::string& f : outputs)
                fs::remove(f);
            ::sync();
            *slot = std::min(*slot, Seconds(slot == &best.copy ? copy : work));
        }
    }
    return best;
}

// Against a copy of the very bytes the work writes: its own outputs, made once beforehand and
// kept beside them, so that the ratio is the work's cost over the writing it cannot avoid.
Pair CompareWithCopyOfOutputs(const std::vector<std::string>& outputs, const std::function<void()>& work)
{
    work();
    std::vector<std::string> made;
    for (const std::string& f : outputs) {
        made.push_back(f + ".made");
        fs::rename(f, made.back());
    }
    return Compare(outputs, work, [&] {
        for (std::size_t k = 0; k < outputs.size(); ++k)
            Copy(made[k], outputs[k]);
    });
}

std::string P(const fs::path& p) { return p.string(); }

// The first launch of a fresh game directory: backup phase and the four installs.
int RunLaunch(const std::string& game)
{
    Quiet q;
    IniFile settings(game + "/ostv.ini");
    IniFile patchSet(game + "/Patches/BENCH.ini");
    PatchRun run{GameDirectory(game + "/"), settings, q.progress, "BENCH", &patchSet, "Bench"};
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

struct LaunchResult {
    double seconds = 0;
    double phases[5] = {};  // backup, statics, map, multi, verdata
    int redraws[4] = {};
    bool errorFlag = false;
    long maxRssKiB = 0;
};

LaunchResult Launch(const fs::path& game)
{
    const bench::ChildRun child = bench::RunSelf({"--launch", game.string()});
    LaunchResult r;
    int flag = 0;
    if (!child.succeeded ||
        std::sscanf(child.output.c_str(), "%lf %d %d %d %d %d %lf %lf %lf %lf %lf", &r.seconds, &r.redraws[0],
                    &r.redraws[1], &r.redraws[2], &r.redraws[3], &flag, &r.phases[0], &r.phases[1], &r.phases[2],
                    &r.phases[3], &r.phases[4]) != 11) {
        std::fprintf(stderr, "the launch failed: %s\n", child.output.c_str());
        std::exit(1);
    }
    r.errorFlag = flag != 0;
    r.maxRssKiB = child.maxRssKiB;
    return r;
}

void Line(const char* what, double work, double copy, double target)
{
    std::printf("%-34s %8.1f ms   copy %8.1f ms   ratio %.2f", what, work * 1e3, copy * 1e3, work / copy);
    if (target > 0)
        std::printf(" (target <= %.1f)", target);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--launch") == 0)
        return RunLaunch(argv[2]);

    const auto work = bench::WorkDirectory::FromArguments(argc, argv);
    if (!work)
        return 2;
    const fs::path& root = work->Root();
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
    // The installs read the backup phase's copies.
    bench::RewriteInLargeWrites(pristine);
    bench::RewriteInLargeWrites(pch);

    Quiet q;
    const auto c = [&](const char* name) { return P(pristine / name); };
    const auto s = [&](const char* name) { return P(scratch / name); };

    // Each install against the copy of the files it writes.
    const Pair statics = CompareWithCopyOfOutputs(
        {s("statics0.mul"), s("staidx0.mul")},
        [&] {
            MergeIndexed(kStaticsFormat,
                         {c("staidx0.mul"), c("statics0.mul"), P(pch / "BENCH_staidx0.pch"),
                          P(pch / "BENCH_statics0.pch"), s("staidx0.mul"), s("statics0.mul")},
                         q.progress);
        });
    const Pair map = CompareWithCopyOfOutputs(
        {s("map0.mul")},
        [&] { PatchMap(kMapGeometry, c("map0.mul"), P(pch / "BENCH_map0.pch"), s("map0.mul"), q.progress); });
    const Pair multi = CompareWithCopyOfOutputs(
        {s("multi.mul"), s("multi.idx")},
        [&] {
            MergeIndexed(kMultiFormat,
                         {c("multi.idx"), c("multi.mul"), P(pch / "BENCH_Multiidx.pch"), P(pch / "BENCH_Multi.pch"),
                          s("multi.idx"), s("multi.mul")},
                         q.progress);
        });
    const Pair verdata = CompareWithCopyOfOutputs(
        {s("verdata.mul")},
        [&] { MergeVerdata(c("verdata.mul"), P(pch / "BENCH_Verdata.pch"), s("verdata.mul"), q.progress); });
    const int verdataBlocks = q.gauge.Maximum();

    // The whole first launch, in a process of its own for its peak memory, against the copy
    // of every file it writes.
    const char* written[] = {"statics0.mul", "staidx0.mul", "map0.mul", "multi.mul", "multi.idx", "verdata.mul"};
    const fs::path game = root / "game";
    // The copy writes what the launch writes, as the launch does: the backup copies are new
    // files, the data files are replaced.
    std::vector<std::pair<std::string, std::string>> copies;
    std::vector<std::string> newFiles;
    for (const char* f : written) {
        copies.push_back({P(pristine / f), s((std::string("backup-") + f).c_str())});
        newFiles.push_back(copies.back().second);
    }
    for (const char* f : written) {
        copies.push_back({P(pristine / f), s(f)});
        Copy(copies.back().first, copies.back().second);
    }
    LaunchResult launch;
    launch.seconds = 1e9;
    double launchCopy = 1e9;
    for (int i = 0; i < kRounds; ++i) {
        bench::LinkGame(pristine, game);
        ::sync();
        const LaunchResult r = Launch(game);
        if (r.errorFlag) {
            std::fprintf(stderr, "the launch set the error flag\n");
            return 1;
        }
        if (r.seconds < launch.seconds)
            launch = r;
        launch.maxRssKiB = std::max(launch.maxRssKiB, r.maxRssKiB);
        // Same sources and sizes as the launch's outputs: the data files as the launch left them.
        for (std::size_t k = 0; k < std::size(written); ++k)
            copies[std::size(written) + k].first = P(game / written[k]);
        for (const std::string& f : newFiles)
            fs::remove(f);
        ::sync();
        launchCopy = std::min(launchCopy, Seconds([&] {
            for (const auto& [from, to] : copies)
                Copy(from, to);
        }));
    }
    std::uint64_t bytesWritten = 0;
    for (const auto& copy : copies)
        bytesWritten += fs::file_size(copy.first);

    std::printf("\n");
    Line("statics merge", statics.work, statics.copy, 1.5);
    Line("map patch", map.work, map.copy, 1.3);
    Line("multi merge", multi.work, multi.copy, 1.5);
    char verdataLine[64];
    std::snprintf(verdataLine, sizeof verdataLine, "verdata merge (%d blocks)", verdataBlocks);
    Line(verdataLine, verdata.work, verdata.copy, 1.5);
    Line("first launch (backup + 4 installs)", launch.seconds, launchCopy, 1.5);
    std::printf("  of which: backup %.1f ms, statics %.1f ms, map %.1f ms, multi %.1f ms, verdata %.1f ms\n",
                launch.phases[0] * 1e3, launch.phases[1] * 1e3, launch.phases[2] * 1e3, launch.phases[3] * 1e3,
                launch.phases[4] * 1e3);
    std::printf("bytes written by the launch: %.1f MB\n", bytesWritten / 1e6);
    std::printf("peak resident memory of the launch: %.1f MiB (target <= 64)\n", launch.maxRssKiB / 1024.0);
    std::printf("gauge redraws per phase: statics %d, map %d, multi %d, verdata %d (target <= 101)\n",
                launch.redraws[0], launch.redraws[1], launch.redraws[2], launch.redraws[3]);

    work->Finish();
    return 0;
}
