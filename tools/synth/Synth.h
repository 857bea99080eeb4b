#pragma once
// Synthetic game client files and patch sets of the real formats and sizes, made from a
// seed, for tests, the benchmark and the demo game directory.
#include <cstdint>
#include <string>

namespace ostv::synth {

// Sizes of the client files the generator writes by default.
inline constexpr std::uint64_t kStaticsSize = 21971754;
inline constexpr std::uint32_t kStaticsBlocks = 393216;
inline constexpr std::uint64_t kMapSize = 77070336;
inline constexpr std::uint64_t kMultiSize = 341208;
inline constexpr std::uint32_t kMultiEntries = 8182;
inline constexpr std::uint32_t kClientVerdataBlocks = 4000;

// splitmix64: fast, and the same bytes from the same seed everywhere.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
    void Fill(void* data, std::size_t size);

private:
    std::uint64_t state_;
};

// Files are written under the given paths (plain POSIX or native paths, not looked up).
void WriteStatics(const std::string& dataPath, const std::string& indexPath, std::uint64_t seed,
                  std::uint64_t dataSize = kStaticsSize);
void WriteMap(const std::string& path, std::uint64_t seed, std::uint64_t size = kMapSize);
void WriteMulti(const std::string& dataPath, const std::string& indexPath, std::uint64_t seed,
                std::uint64_t dataSize = kMultiSize);

// Block k of a verdata table has key VerdataKey(k); keys of different k differ. The table
// holds keys 0 to blocks - 1 in a shuffled order, each with 1 to maxLength data bytes.
void WriteVerdata(const std::string& path, std::uint64_t seed, std::uint32_t blocks = kClientVerdataBlocks,
                  std::uint32_t maxLength = 4096);
struct VerdataKey {
    std::uint32_t fileId;
    std::uint32_t blockId;
};
VerdataKey VerdataKeyOf(std::uint32_t k);

// Every client file into dir: statics0.mul, staidx0.mul, map0.mul, multi.mul, multi.idx,
// verdata.mul.
void WriteClient(const std::string& dir, std::uint64_t seed);

struct PatchSetOptions {
    std::string tag = "1";
    std::uint32_t staticsRecords = 6000;
    std::uint32_t mapRecords = 5000;
    std::uint32_t multiRecords = 400;
    // Patch records for keys of a client verdata table of `verdataBlocks` blocks, in random
    // order, then `verdataAdded` records for new keys after them.
    std::uint32_t verdataReplaced = 1500;
    std::uint32_t verdataAdded = 500;
    std::uint32_t verdataBlocks = kClientVerdataBlocks;
    std::uint32_t verdataMaxLength = 4096;
};

// Patch files, each sorted as the formats ask: <path> is the patch file.
void WriteStaticsPatch(const std::string& dataPath, const std::string& indexPath, std::uint64_t seed,
                       std::uint32_t records);
void WriteMapPatch(const std::string& path, std::uint64_t seed, std::uint32_t records);
void WriteMultiPatch(const std::string& dataPath, const std::string& indexPath, std::uint64_t seed,
                     std::uint32_t records);
void WriteVerdataPatch(const std::string& path, std::uint64_t seed, const PatchSetOptions& options);

// dir/Patches/<name>.ini and the six patch files dir/Patches/<name>_*.pch; creates
// dir/Patches when missing.
void WritePatchSet(const std::string& dir, const std::string& name, std::uint64_t seed,
                   const PatchSetOptions& options = {});

}  // namespace ostv::synth
