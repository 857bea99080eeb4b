#pragma once
// The map inside map0LegacyMUL.uop: the bytes of map0.mul cut into chunks of 4096 blocks,
// chunk i stored as it is under the name build/map0legacymul/<i, 8 digits>.dat. Map block b
// is 196 bytes at (b % 4096) * 196 of chunk b / 4096.
#include <cstdint>
#include <functional>
#include <string>

#include "patch/MapPatcher.h"
#include "progress/Progress.h"

namespace ostv {

inline constexpr std::uint32_t kChunkBlocks = 4096;
inline constexpr std::uint64_t kChunkSize = std::uint64_t{kChunkBlocks} * kMapBlockSize;  // 0xC4000

// Writes `output` as the container `source` with, laid over its map, first the MUL map
// `mulBase` (empty: none; it may be shorter than the container's map, never longer) and then
// the blocks of `patch` (empty: none), which is read as a launch reads it on map0.mul: the
// records of blocks 0 to 393215 in ascending order, up to the first one out of order. Every
// other byte stays as it was; the changed chunks' Adler-32 are updated from the stored ones.
// The output is put in place only when complete, `beforeReplacing` called just before; a
// damaged input throws ostv::Error and leaves it as it was.
void PatchMapContainer(const std::string& source, const std::string& mulBase, const std::string& patch,
                       const std::string& output, const Progress& progress,
                       const std::function<void()>& beforeReplacing = {});

// The container's map as one MUL file, chunk after chunk.
void WriteMapFromContainer(const std::string& source, const std::string& output,
                           const std::function<void()>& beforeReplacing = {});

}  // namespace ostv
