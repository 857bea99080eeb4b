// Times the update's unpacking against `unzip -o -j -q` of the same archive into an empty
// folder, in the same run: one archive of 65,536 small entries and one of a single 512 MB
// entry, made in a temporary directory.
//   ostv-bench-update [--keep] [--dir DIR] [--rounds N]
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "update/ZipExtractor.h"

namespace fs = std::filesystem;
using namespace ostv;

namespace {

// The steady clock measures elapsed wall time and is unaffected by changes to the system clock.
double Seconds(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "ostv-bench-update: %s failed\n", what);
        std::exit(1);
    }
}

// Entries given as (name, bytes); the bytes must live until the archive is closed.
void WriteArchive(const fs::path& path, const std::vector<std::pair<std::string, const std::string*>>& entries)
{
    // ZIP_TRUNCATE replaces any existing archive at the path. zip_source_buffer is given 0 for
    // freeing, so libzip neither owns nor copies the bytes and reads them at zip_close; this is
    // why they must live until the archive is closed. Each entry is set to deflate at level 6.
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    Check(z != nullptr, "zip_open");
    for (const auto& [name, bytes] : entries) {
        zip_source_t* src = zip_source_buffer(z, bytes->data(), bytes->size(), 0);
        Check(src != nullptr, "zip_source_buffer");
        const zip_int64_t index = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_RAW);
        Check(index >= 0, "zip_file_add");
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
    }
    Check(zip_close(z) == 0, "zip_close");
}

// Each round extracts into an emptied folder, so neither tool ever overwrites files left by an
// earlier round.
void Fresh(const fs::path& dir)
{
    fs::remove_all(dir);
    fs::create_directories(dir);
}

double Ours(const fs::path& archive, const fs::path& patches)
{
    Fresh(patches);
    ExtractRequest request;
    request.archive = archive.string();
    request.baseDirectory = patches.string() + "/";
    request.reservedNames = {"ostvupdt.inf", "ostvbaseupdt.zip", "ostvupdt.zip"};
    // The pump does nothing and stop never asks to stop, so the extraction runs to the end with no
    // interface work inside the timing.
    request.pump = [] {};
    request.stop = [] { return false; };
    bool ok = false;
    // Only ExtractZip itself is timed, while clearing the folder and checking the result stay
    // outside the measurement.
    const double t = Seconds([&] { ok = ExtractZip(request).Ok(); });
    Check(ok, "ExtractZip");
    return t;
}

double Unzip(const fs::path& archive, const fs::path& dir)
{
    Fresh(dir);
    // -j drops stored folder names, so "set/SHARD_..." lands directly in dir, as it does for
    // ExtractZip. -o overwrites without asking. The measured time includes starting the shell.
    const std::string command = "unzip -o -j -q '" + archive.string() + "' -d '" + dir.string() + "'";
    int status = 0;
    const double t = Seconds([&] { status = std::system(command.c_str()); });
    Check(status == 0, "unzip");
    return t;
}

void Compare(const char* label, const fs::path& archive, const fs::path& work, int rounds)
{
    double ours = 1e30, theirs = 1e30;
    for (int r = 0; r < rounds; ++r) {  // in turns, so that both see the same machine
        ours = std::min(ours, Ours(archive, work / "ours"));
        theirs = std::min(theirs, Unzip(archive, work / "unzip"));
    }
    // The output folders are removed after each comparison, so the next archive starts empty and
    // the disk space is freed.
    fs::remove_all(work / "ours");
    fs::remove_all(work / "unzip");
    std::printf("%-34s %9.3f s   unzip %9.3f s   ratio %.2f (target <= 1.5)\n", label, ours, theirs, ours / theirs);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    bool keep = false;
    int rounds = 3;
    fs::path dir;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--keep"))
            keep = true;
        else if (!std::strcmp(argv[i], "--dir") && i + 1 < argc)
            dir = argv[++i];
        else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--keep] [--dir DIR] [--rounds N]\n", argv[0]);
            return 2;
        }
    }
    // The default folder is named after the process id, so two runs at the same time do not share
    // files.
    if (dir.empty())
        dir = fs::temp_directory_path() / ("ostv-bench-update-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    {
        // The fixed seed makes the archive the same on every run: 65,536 bodies of 16 to 255
        // lowercase letters, named SHARD_00000 to SHARD_65535 under set/.
        std::mt19937 rng(1);
        // The bodies outlive WriteArchive inside this block, and the vector is never resized after
        // the pointers are taken, so every pointer stays valid until zip_close.
        std::vector<std::string> bodies(65536);
        std::vector<std::pair<std::string, const std::string*>> entries;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            bodies[i].resize(16 + rng() % 240);
            for (char& c : bodies[i])
                c = static_cast<char>('a' + rng() % 26);
            char name[32];
            std::snprintf(name, sizeof name, "set/SHARD_%05zu.pch", i);
            entries.emplace_back(name, &bodies[i]);
        }
        WriteArchive(dir / "many.zip", entries);
    }
    Compare("65,536 small entries", dir / "many.zip", dir, rounds);

    {
        // Compressible like patch data: words from a small vocabulary.
        std::mt19937 rng(2);
        std::string big;
        // 512 << 20 is 536,870,912 bytes. Reserving that much up front avoids reallocating while
        // the string grows.
        big.reserve(std::size_t{512} << 20);
        static const char* words[] = {"statics", "map", "multi", "verdata", "0000", "ffff", "tile", "\x01\x02\x03"};
        // Each step adds one word and one random byte, so the loop can pass the limit by a few
        // bytes. The resize below cuts the string back to exactly 512 MiB.
        while (big.size() < (std::size_t{512} << 20)) {
            big += words[rng() % 8];
            big.push_back(static_cast<char>(rng()));
        }
        big.resize(std::size_t{512} << 20);
        WriteArchive(dir / "big.zip", {{"SHARD_Map.pch", &big}});
    }
    Compare("one 512 MB entry", dir / "big.zip", dir, rounds);

    // Without --keep, the whole folder is deleted, including both archives.
    if (!keep)
        fs::remove_all(dir);
    return 0;
}
