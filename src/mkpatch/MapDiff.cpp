// The map: 196-byte blocks at fixed places; a changed block becomes a 200-byte record.
#include <algorithm>
#include <cstring>
#include <vector>

#include "mkpatch/Diff.h"
#include "patch/InputFile.h"
#include "patch/LittleEndian.h"
#include "patch/MapPatcher.h"

namespace ostv::mkpatch {

namespace {

// Both maps are read in slices of this many blocks, so memory stays small.
constexpr std::uint32_t kSliceBlocks = 8192;

}  // namespace

DiffResult DiffMap(const Group& group, const GroupPaths& original, const GroupPaths& modified, GroupOutput& out)
{
    const std::uint32_t blocks = kMapGeometry.blocksPerPart * kMapGeometry.parts;
    const std::uint64_t mapSize = std::uint64_t{blocks} * kMapBlockSize;
    std::string reason;
    {
        InputFile from(original.at(0));
        InputFile to(modified.at(0));
        // A launch carries over the first four parts of its source and nothing after them.
        if (from.Size() < mapSize)
            reason = "the original map0.mul is shorter than " + std::to_string(mapSize) + " bytes";
        else if (to.Size() != mapSize)
            reason = "the modified map0.mul is " + std::to_string(to.Size()) + " bytes long, not " +
                     std::to_string(mapSize);
        if (reason.empty()) {
            std::vector<unsigned char> a(std::size_t{kSliceBlocks} * kMapBlockSize);
            std::vector<unsigned char> b(a.size());
            std::uint32_t changed = 0;
            OutputFile* patch = nullptr;
            for (std::uint32_t first = 0; first < blocks; first += kSliceBlocks) {
                const std::uint32_t n = std::min(kSliceBlocks, blocks - first);
                const std::size_t bytes = std::size_t{n} * kMapBlockSize;
                from.ReadExactly(a.data(), bytes);
                to.ReadExactly(b.data(), bytes);
                for (std::uint32_t m = 0; m < n; ++m) {
                    const unsigned char* block = b.data() + std::size_t{m} * kMapBlockSize;
                    if (std::memcmp(a.data() + std::size_t{m} * kMapBlockSize, block, kMapBlockSize) == 0)
                        continue;
                    if (!patch)
                        patch = &out.File(group.files[0].patchSuffix);
                    unsigned char number[4];
                    Put32(number, first + m);
                    patch->Write(number, sizeof number);
                    patch->Write(block, kMapBlockSize);
                    ++changed;
                }
            }
            DiffResult r;
            if (changed == 0) {
                r.summary = "unchanged";
                if (from.Size() != mapSize)
                    r.notes.push_back("the original map0.mul holds " + std::to_string(from.Size() - mapSize) +
                                      " bytes after the map, which the modified one does not");
                return r;
            }
            r.kind = DiffResult::Kind::Patch;
            r.summary = std::to_string(changed) + " blocks changed";
            return r;
        }
    }
    if (SameBytes(original.at(0), modified.at(0)))
        return {DiffResult::Kind::Unchanged, "unchanged", {}};
    return ShipBase(group, modified, out, reason);
}

}  // namespace ostv::mkpatch
