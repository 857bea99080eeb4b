// The patches inside the UOP containers of a current install, on a full-size synthetic one,
// against plain copies of the same containers made in the same run (taken in turns, best of
// 7 rounds); each patch once more in a process of its own for its peak memory.
//   ostv-bench-uop [--keep] [--dir DIR]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Synth.h"
#include "patch/LittleEndian.h"
#include "patch/MappedFile.h"
#include "patch/UopContainer.h"
#include "patch/UopMapPatcher.h"
#include "patch/UopMultiPatcher.h"
#include "platform/Files.h"
#include "progress/Progress.h"

namespace fs = std::filesystem;
using namespace ostv;

namespace {

// Each function is timed this many times in Compare and only the fastest run is kept, so a single
// slow round caused by other activity on the machine does not skew the result.
constexpr int kRounds = 7;
// These sizes go to the synthetic patch writers, and the Line labels in main quote them as "2,000
// blocks" and "4,000 entries", so changing them means changing those labels too.
constexpr std::uint32_t kMapBlocks = 2000;
constexpr std::uint32_t kMultiEntries = 4000;

// The members are built in the order they are declared: box and gauge take the address of view,
// and progress holds references to box, gauge and texts, so this order must be kept. A fresh one
// is made for each patch run.
struct Quiet {
    bench::NoView view;
    MessageList box{&view};
    Gauge gauge{&view};
    bench::NameTexts texts;
    Progress progress{box, gauge, texts};
};

using bench::Seconds;

// On failure this ends the process with status 1, so a failed baseline stops the benchmark instead
// of timing a copy that did nothing.
void Copy(const std::string& from, const std::string& to)
{
    if (!CopyFileReplacing(from, to)) {
        std::fprintf(stderr, "copy of %s failed\n", from.c_str());
        std::exit(1);
    }
}

std::string P(const fs::path& p) { return p.string(); }

// Every path is built from root, so a child process started with "--map DIR" or "--multis DIR"
// finds the same files from argv[2] alone.
struct Paths {
    fs::path root;
    std::string Map() const { return P(root / "client" / "map0LegacyMUL.uop"); }
    std::string Multis() const { return P(root / "client" / "MultiCollection.uop"); }
    std::string MapPatch() const { return P(root / "BENCH_map0.pch"); }
    std::string MultiIndex() const { return P(root / "BENCH_Multiidx.pch"); }
    std::string MultiData() const { return P(root / "BENCH_Multi.pch"); }
    std::string Out(const char* name) const { return P(root / "out" / name); }
};

void PatchMapOnce(const Paths& p)
{
    Quiet q;
    PatchMapContainer(p.Map(), {}, p.MapPatch(), p.Out("map0LegacyMUL.uop"), q.progress);
}

void PatchMultisOnce(const Paths& p)
{
    Quiet q;
    PatchMultiContainer({p.Multis(), {}, {}, p.MultiIndex(), p.MultiData(), p.Out("MultiCollection.uop")}, q.progress);
}

// The copy plus what no install can do without: packing the changed entries, the new multis
// in the container's layout.
void CopyAndPackMultis(const Paths& p)
{
    Copy(p.Multis(), p.Out("MultiCollection.uop"));
    const MappedFile records(p.MultiIndex());
    const MappedFile data(p.MultiData());
    std::size_t at = 0;
    std::size_t packed = 0;
    // Index records are 16 bytes each, and a trailing partial record is ignored. A record whose
    // first word is kNoData consumes no data, while every other record takes the next length bytes
    // in order. For example, lengths 10, kNoData, 20 move at through 0, 10, 30.
    for (std::size_t r = 0; r + 16 <= records.Size(); r += 16) {
        if (Get32(records.Data() + r) == kNoData)
            continue;
        const std::uint32_t length = Get32(records.Data() + r + 4);
        packed += uop::Pack(MultiFromMul(Get32(records.Data() + r + 12), {data.Data() + at, length}, "")).size();
        at += length;
    }
    // With nothing packed, the baseline would be only a copy, so the run stops here with status 1.
    if (packed == 0)
        std::exit(1);
}

// Both times start far above any real run, so the first measurement always replaces them.
struct Pair {
    double work = 1e9;
    double copy = 1e9;
};

Pair Compare(const std::string& output, const std::function<void()>& work, const std::function<void()>& copy)
{
    Pair best;
    for (int i = 0; i < kRounds; ++i)
        for (double* slot : {&best.copy, &best.work}) {
            fs::remove(output);
            ::sync();
            *slot = std::min(*slot, Seconds(slot == &best.copy ? copy : work));
        }
    return best;
}

void Line(const char* what, const Pair& p, double target)
{
    // The ratio is the work time divided by the baseline time. The target is only printed, and
    // nothing checks it.
    std::printf("%-44s %8.1f ms   baseline %8.1f ms   ratio %.2f (target <= %.1f)\n", what, p.work * 1e3, p.copy * 1e3,
                p.work / p.copy, target);
}

}  // namespace

int main(int argc, char** argv)
{
    // In child mode the program runs one patch and exits. RunSelf uses this so that each patch's
    // peak resident memory is measured in a process that did nothing else.
    if (argc == 3 && (std::strcmp(argv[1], "--map") == 0 || std::strcmp(argv[1], "--multis") == 0)) {
        const Paths p{argv[2]};
        std::strcmp(argv[1], "--map") == 0 ? PatchMapOnce(p) : PatchMultisOnce(p);
        return 0;
    }
    const auto work = bench::WorkDirectory::FromArguments(argc, argv);
    if (!work)
        return 2;
    const Paths p{work->Root()};
    fs::create_directories(p.root / "out");
    std::printf("Generating a full-size current install in %s ...\n", P(p.root).c_str());
    synth::WriteClient(P(p.root / "client"), 1, synth::kCurrentInstall);
    synth::WriteMapPatch(p.MapPatch(), 1, kMapBlocks);
    synth::WriteMultiPatch(p.MultiData(), p.MultiIndex(), 1, kMultiEntries, 16);
    std::printf("map0LegacyMUL.uop %.1f MB, MultiCollection.uop %.1f MB, multi patch %.1f MB\n\n",
                fs::file_size(p.Map()) / 1e6, fs::file_size(p.Multis()) / 1e6, fs::file_size(p.MultiData()) / 1e6);

    const Pair map = Compare(p.Out("map0LegacyMUL.uop"), [&] { PatchMapOnce(p); }, [&] { Copy(p.Map(), p.Out("map0LegacyMUL.uop")); });
    const Pair multis = Compare(p.Out("MultiCollection.uop"), [&] { PatchMultisOnce(p); }, [&] { CopyAndPackMultis(p); });
    // The children run after all timing is done, on the same generated files. Their maxRssKiB is
    // reported in MiB further down.
    const bench::ChildRun mapChild = bench::RunSelf({"--map", P(p.root)});
    const bench::ChildRun multiChild = bench::RunSelf({"--multis", P(p.root)});
    // If either child fails, the program returns 1 before printing any results.
    if (!mapChild.succeeded || !multiChild.succeeded) {
        std::fprintf(stderr, "a patch in its own process failed\n");
        return 1;
    }
    Line("map: 2,000 blocks (against a copy)", map, 1.3);
    Line("multis: 4,000 entries (against copy + packing)", multis, 1.5);
    std::printf("peak resident memory: map %.1f MiB, multis %.1f MiB (target <= 64)\n", mapChild.maxRssKiB / 1024.0,
                multiChild.maxRssKiB / 1024.0);
    work->Finish();
    return 0;
}
