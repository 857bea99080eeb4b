// Times `ostv-mkpatch create` on full-size client files against reading every file of both
// client directories once, in the same run; and the peak resident memory of create.
//   ostv-bench-mkpatch [--keep] [--dir DIR]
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
#include <sstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "Synth.h"
#include "mkpatch/Create.h"
#include "patch/IndexedPatcher.h"
#include "patch/MapPatcher.h"
#include "patch/VerdataPatcher.h"
#include "progress/Progress.h"

namespace fs = std::filesystem;
using namespace ostv;

namespace {

constexpr int kRounds = 5;
// The original verdata has 60000 blocks. MakeModified adds 65536 - 60000 = 5536 more, filling it
// to 65536.
constexpr std::uint32_t kVerdataOriginal = 60000;

// These are the six data files create compares. ReadBoth reads them in both directories, and main
// sums their sizes for the MB figure.
const char* const kFiles[] = {"statics0.mul", "staidx0.mul", "map0.mul", "multi.mul", "multi.idx", "verdata.mul"};

double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string P(const fs::path& p) { return p.string(); }

// The modified client: the original with a synthetic patch set installed by the patch engine.
void MakeModified(const fs::path& original, const fs::path& modified)
{
    // NoView discards every progress message and gauge change, so drawing costs nothing here.
    bench::NoView view;
    MessageList box{&view};
    Gauge gauge{&view};
    bench::NameTexts texts;
    Progress progress{box, gauge, texts};
    synth::PatchSetOptions options;
    options.verdataBlocks = kVerdataOriginal;
    options.verdataReplaced = 3000;
    options.verdataAdded = 65536 - kVerdataOriginal;
    options.verdataMaxLength = 512;
    // Writes the GEN patch set into modified/Patches. It replaces 3000 of the 60000 verdata blocks
    // and adds 5536, each at most 512 long.
    synth::WritePatchSet(P(modified), "GEN", 2, options);
    const fs::path pch = modified / "Patches";
    const auto o = [&](const char* f) { return P(original / f); };
    const auto m = [&](const char* f) { return P(modified / f); };
    // Each install reads the original's file plus its patches and writes the modified directory's
    // file. The two directories then differ exactly by what the patch set changes.
    MergeIndexed(kStaticsFormat,
                 {o("staidx0.mul"), o("statics0.mul"), P(pch / "GEN_staidx0.pch"), P(pch / "GEN_statics0.pch"),
                  m("staidx0.mul"), m("statics0.mul")},
                 progress);
    PatchMap(kMapGeometry, o("map0.mul"), P(pch / "GEN_map0.pch"), m("map0.mul"), progress);
    MergeIndexed(kMultiFormat,
                 {o("multi.idx"), o("multi.mul"), P(pch / "GEN_Multiidx.pch"), P(pch / "GEN_Multi.pch"),
                  m("multi.idx"), m("multi.mul")},
                 progress);
    MergeVerdata(o("verdata.mul"), P(pch / "GEN_Verdata.pch"), m("verdata.mul"), progress);
    // The patch files are removed, so only the patched client files stay in modified.
    fs::remove_all(pch);
}

// Every byte of both directories' files, read once.
void ReadBoth(const fs::path& a, const fs::path& b)
{
    // A static 1 MiB buffer is reused by every call, so allocation stays out of the timed reads.
    static std::vector<char> buffer(std::size_t{1} << 20);
    for (const fs::path* dir : {&a, &b})
        for (const char* f : kFiles) {
            std::FILE* file = std::fopen(P(*dir / f).c_str(), "rb");
            if (!file)
                std::exit(1);
            // Reading stops at the first short read, at end of file or on an error. The bytes
            // themselves are discarded.
            while (std::fread(buffer.data(), 1, buffer.size(), file) == buffer.size()) {
            }
            std::fclose(file);
        }
}

// This runs in the child started with --create. The time is its only standard output, which the
// parent parses with sscanf. The log goes to standard error, which RunSelf leaves shared with the
// parent.
int RunCreate(const std::string& original, const std::string& modified, const std::string& out)
{
    std::ostringstream log;
    const double seconds = Seconds([&] {
        mkpatch::CreatePatchSet({original, modified, "BENCH", out, "Bench", "127.0.0.1,2593", "1"}, log);
    });
    std::printf("%.6f\n", seconds);
    std::fprintf(stderr, "%s", log.str().c_str());
    return 0;
}

struct Child {
    double seconds = 0;
    long maxRssKiB = 0;
};

// Create runs in a process of its own, so ru_maxrss covers only the create and not the parent's
// file generation.
Child CreateInChild(const fs::path& original, const fs::path& modified, const fs::path& out)
{
    const bench::ChildRun run = bench::RunSelf({"--create", P(original), P(modified), P(out)});
    Child c;
    // A failed child, or output that does not start with a number, ends the run with status 1.
    if (!run.succeeded || std::sscanf(run.output.c_str(), "%lf", &c.seconds) != 1) {
        std::fprintf(stderr, "create failed\n");
        std::exit(1);
    }
    c.maxRssKiB = run.maxRssKiB;
    return c;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exactly four arguments after the program name, starting with --create, mark the child run.
    // Anything else is parsed as --keep and --dir.
    if (argc == 5 && std::strcmp(argv[1], "--create") == 0)
        return RunCreate(argv[2], argv[3], argv[4]);

    const auto work = bench::WorkDirectory::FromArguments(argc, argv);
    if (!work)
        return 2;
    const fs::path& root = work->Root();
    const fs::path original = root / "original";
    const fs::path modified = root / "modified";
    const fs::path out = root / "out";
    std::printf("Generating full-size client files in %s ...\n", P(root).c_str());
    synth::WriteClient(P(original), 1);
    // The verdata is given kVerdataOriginal blocks of at most 512, matching the counts
    // MakeModified's patch set is built on.
    synth::WriteVerdata(P(original / "verdata.mul"), 1, kVerdataOriginal, 512);
    MakeModified(original, modified);
    // An operator's original client was installed, or is read back from the disk, in large pieces.
    bench::RewriteInLargeWrites(original);

    // In turns, so that both meet the same background load; the files stay in the page cache.
    double read = 1e9, create = 1e9;
    // Times keep the minimum over rounds, while memory keeps the maximum: the best time against
    // the worst peak.
    long rss = 0;
    for (int i = 0; i < kRounds; ++i) {
        read = std::min(read, Seconds([&] { ReadBoth(original, modified); }));
        // out is emptied and recreated each round, so every create writes into an empty directory.
        fs::remove_all(out);
        fs::create_directories(out);
        const Child c = CreateInChild(original, modified, out);
        create = std::min(create, c.seconds);
        rss = std::max(rss, c.maxRssKiB);
    }
    // These are the sizes of exactly the files ReadBoth reads, so the MB figure is what the read
    // baseline covers.
    std::uint64_t bytes = 0;
    for (const fs::path* dir : {&original, &modified})
        for (const char* f : kFiles)
            bytes += fs::file_size(*dir / f);
    std::printf("\nread both directories (%.1f MB)  %8.1f ms\n", bytes / 1e6, read * 1e3);
    // The ratio is the best create over the best read of both directories. For example, 900 ms
    // against 500 ms prints 1.80.
    std::printf("create                            %8.1f ms   ratio %.2f (target <= 2)\n", create * 1e3,
                create / read);
    // ru_maxrss comes in KiB, so 131 072 KiB prints as 128.0 MiB.
    std::printf("peak resident memory of create: %.1f MiB (target <= 128)\n", rss / 1024.0);
    work->Finish();
    return 0;
}
