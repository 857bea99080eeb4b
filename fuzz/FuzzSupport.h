#pragma once
// What the fuzz targets share: a scratch directory of their own, the input cut into files,
// and a progress model that draws nowhere.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "langpack/TextSource.h"
#include "platform/AtomicFile.h"
#include "progress/Gauge.h"
#include "progress/MessageList.h"
#include "progress/Progress.h"

namespace ostv::fuzz {

// Pieces of the input, split at "\n--\n"; missing pieces are empty.
inline std::vector<std::string> Split(const std::uint8_t* data, std::size_t size, std::size_t count)
{
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> out(count);
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count && pos <= in.size(); ++i) {
        const std::size_t sep = i + 1 < count ? in.find("\n--\n", pos) : std::string_view::npos;
        const std::size_t stop = sep == std::string_view::npos ? in.size() : sep;
        out[i] = std::string(in.substr(pos, stop - pos));
        pos = sep == std::string_view::npos ? in.size() + 1 : sep + 4;
    }
    return out;
}

// A directory for this process, on a memory file system where there is one; ends in '/'.
inline const std::string& ScratchDir()
{
    // Never destroyed: the exit handler below still needs it.
    static const std::string& dir = *new std::string([] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                                                  : std::filesystem::temp_directory_path();
        const auto p = base / ("ostv-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(p / "Patches" / "Backup");
        std::atexit([] { std::error_code e; std::filesystem::remove_all(ScratchDir(), e); });
        return p.string() + "/";
    }());
    return dir;
}

inline void Put(const std::string& rel, std::string_view bytes)
{
    std::FILE* f = std::fopen((ScratchDir() + rel).c_str(), "wb");
    if (!f)
        std::abort();
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

inline std::string Get(const std::string& rel)
{
    std::string out;
    std::FILE* f = std::fopen((ScratchDir() + rel).c_str(), "rb");
    if (!f)
        return "<missing>";
    char buffer[1 << 16];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        out.append(buffer, got);
    std::fclose(f);
    return out;
}

// A failed check: libFuzzer keeps the input that got here.
inline void Check(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// No temporary of ours may outlive the call that made it.
inline void CheckNoTemporaries()
{
    for (const auto& e : std::filesystem::recursive_directory_iterator(ScratchDir()))
        Check(!IsTemporaryName(e.path().filename()), "a temporary was left behind");
}

class NameTexts : public TextSource {
public:
    std::string Text(std::string_view name) const override { return std::string(name); }
    std::uint32_t Colour(std::string_view) const override { return 0; }
};

struct Silent {
    MessageList box;
    Gauge gauge;
    NameTexts texts;
    Progress progress{box, gauge, texts};
};

}  // namespace ostv::fuzz
