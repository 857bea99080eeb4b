#pragma once
// The map: blocks of 196 bytes in four parts, single blocks replaced by sorted 200-byte
// records (block number, new block).
#include <cstdint>
#include <functional>
#include <string>

#include "progress/Progress.h"

namespace ostv {

struct MapGeometry {
    std::uint32_t blocksPerPart;
    std::uint32_t parts;
};

inline constexpr MapGeometry kMapGeometry{98304, 4};
inline constexpr std::size_t kMapBlockSize = 196;

// Formed paths. The output is put in place only when complete, `beforeReplacing` being
// called just before; a damaged input throws ostv::Error and leaves it as it was.
void PatchMap(const MapGeometry& geometry, const std::string& source, const std::string& patch,
              const std::string& output, const Progress& progress,
              const std::function<void()>& beforeReplacing = {});

}  // namespace ostv
