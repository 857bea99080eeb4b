// The map patch on any source and patch file, with a small map so that every input reaches
// the patch: it either throws ostv::Error and leaves the output as it was, or writes a map of
// the geometry's size.
#include "FuzzSupport.h"
#include "patch/MapPatcher.h"
#include "platform/Error.h"

using namespace ostv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const MapGeometry geometry{6, 2};
    const auto piece = fuzz::Split(data, size, 2);
    fuzz::Put("Patches/Backup/map0.mul", piece[0]);
    fuzz::Put("Patches/SET_map0.pch", piece[1]);
    fuzz::Put("map0.mul", "old map");

    const std::string& dir = fuzz::ScratchDir();
    fuzz::Silent silent;
    try {
        PatchMap(geometry, dir + "Patches/Backup/map0.mul", dir + "Patches/SET_map0.pch", dir + "map0.mul",
                 silent.progress);
    } catch (const Error&) {
        fuzz::Check(fuzz::Get("map0.mul") == "old map", "a failed patch changed the map");
        fuzz::CheckNoTemporaries();
        return 0;
    }
    fuzz::Check(fuzz::Get("map0.mul").size() == std::size_t{12} * kMapBlockSize, "the map has the wrong size");
    fuzz::CheckNoTemporaries();
    return 0;
}
