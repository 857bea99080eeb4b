#pragma once
// Synthetic game client files and patch sets of the real formats and sizes, made from a
// seed, for tests, the benchmark and the demo game directory.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ostv::synth {

// Sizes of the client files the generator writes by default.
inline constexpr std::uint64_t kStaticsSize = 21971754;
inline constexpr std::uint32_t kStaticsBlocks = 393216;
inline constexpr std::uint64_t kMapSize = 77070336;
inline constexpr std::uint64_t kMultiSize = 341208;
inline constexpr std::uint32_t kMultiEntries = 8182;
inline constexpr std::uint32_t kClientVerdataBlocks = 4000;
// A current install: a 7168 x 4096 map (112 chunks in map0LegacyMUL.uop), multis of 16-byte
// records.
inline constexpr std::uint64_t kUopMapSize = 89915392;
inline constexpr std::uint64_t kUopMultiSize = 1600000;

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
// `recordSize`: 12 (multi.mul before 7.0.9, the accepted size) or 16.
void WriteMulti(const std::string& dataPath, const std::string& indexPath, std::uint64_t seed,
                std::uint64_t dataSize = kMultiSize, std::uint32_t recordSize = 12);

// Block k of a verdata table has key VerdataKey(k); keys of different k differ. The table
// holds keys 0 to blocks - 1 in a shuffled order, each with 1 to maxLength data bytes.
void WriteVerdata(const std::string& path, std::uint64_t seed, std::uint32_t blocks = kClientVerdataBlocks,
                  std::uint32_t maxLength = 4096);
struct VerdataKey {
    std::uint32_t fileId;
    std::uint32_t blockId;
};
VerdataKey VerdataKeyOf(std::uint32_t k);

// What a client directory holds. A UOP install has statics0.mul, staidx0.mul and verdata.mul
// as MUL files, the map in map0LegacyMUL.uop, the multis in MultiCollection.uop (with
// housing.bin) and MainMisc.uop, and no map0.mul, multi.mul or multi.idx. The same install in
// MUL form (uop false, the same sizes) holds the same bytes in MUL files.
struct ClientShape {
    bool uop = false;
    std::uint64_t mapSize = kMapSize;
    std::uint64_t multiSize = kMultiSize;
    std::uint32_t multiRecord = 12;
};
inline constexpr ClientShape kCurrentInstall{true, kUopMapSize, kUopMultiSize, 16};
inline constexpr ClientShape kCurrentInstallAsMul{false, kUopMapSize, kUopMultiSize, 16};

// Every client file into dir: statics0.mul, staidx0.mul, map0.mul, multi.mul, multi.idx,
// verdata.mul; or the files of a UOP install.
void WriteClient(const std::string& dir, std::uint64_t seed, const ClientShape& shape = {});

// UOP containers, written from the format notes independently of the program's reader: a
// header of 0x200 bytes, table blocks of `capacity` slots each followed by its entries' data.
struct UopItem {
    std::string name;  // lower case
    std::vector<unsigned char> content;
    bool packed;       // zlib
};
std::uint64_t UopHash(std::string_view name);
// `gapEvery`: every so many slots one is left empty (0: none), as in newer clients' files.
void WriteUop(const std::string& path, const std::vector<UopItem>& items, std::uint32_t capacity = 100,
              std::uint32_t gapEvery = 0);
// map0LegacyMUL.uop from map0.mul; MultiCollection.uop (with a housing.bin of its own) from
// multi.idx and multi.mul of 16-byte records.
void WriteMapUop(const std::string& uopPath, const std::string& mulPath);
void WriteMultiUop(const std::string& uopPath, const std::string& indexPath, const std::string& dataPath,
                   std::uint64_t seed);

struct PatchSetOptions {
    std::string tag = "1";
    std::uint32_t staticsRecords = 6000;
    std::uint32_t mapRecords = 5000;
    std::uint32_t multiRecords = 400;
    std::uint32_t multiRecordSize = 12;  // 16 for a current install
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
                     std::uint32_t records, std::uint32_t recordSize = 12);
void WriteVerdataPatch(const std::string& path, std::uint64_t seed, const PatchSetOptions& options);

// dir/Patches/<name>.ini and the six patch files dir/Patches/<name>_*.pch; creates
// dir/Patches when missing.
void WritePatchSet(const std::string& dir, const std::string& name, std::uint64_t seed,
                   const PatchSetOptions& options = {});

}  // namespace ostv::synth
