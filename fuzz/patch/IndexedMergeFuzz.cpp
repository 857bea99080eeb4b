// The statics and multi merge on any index, data and patch files, with a short index so
// that every input reaches the merge: it either throws ostv::Error and leaves the outputs as
// they were, or writes an index of the format's size whose entries all lie inside the data.
#include "FuzzSupport.h"
#include "patch/IndexedPatcher.h"
#include "patch/LittleEndian.h"
#include "platform/Error.h"

using namespace ostv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the statics form (with its allocation message) or the multi form.
    const bool statics = data[0] & 1;
    const IndexedFormat format{statics ? 64u : 48u, statics ? kStaticsFormat.allocatingMessage : std::string_view(),
                               statics ? kStaticsFormat.startMessage : kMultiFormat.startMessage};
    const auto piece = fuzz::Split(data + 1, size - 1, 4);
    fuzz::Put("Patches/Backup/staidx0.mul", piece[0]);
    fuzz::Put("Patches/Backup/statics0.mul", piece[1]);
    fuzz::Put("Patches/SET_staidx0.pch", piece[2]);
    fuzz::Put("Patches/SET_statics0.pch", piece[3]);
    fuzz::Put("staidx0.mul", "old index");
    fuzz::Put("statics0.mul", "old data");

    const std::string& dir = fuzz::ScratchDir();
    fuzz::Silent silent;
    try {
        MergeIndexed(format,
                     {dir + "Patches/Backup/staidx0.mul", dir + "Patches/Backup/statics0.mul",
                      dir + "Patches/SET_staidx0.pch", dir + "Patches/SET_statics0.pch", dir + "staidx0.mul",
                      dir + "statics0.mul"},
                     silent.progress);
    } catch (const Error&) {
        fuzz::Check(fuzz::Get("staidx0.mul") == "old index" && fuzz::Get("statics0.mul") == "old data",
                    "a failed merge changed its outputs");
        fuzz::CheckNoTemporaries();
        return 0;
    }
    const std::string index = fuzz::Get("staidx0.mul");
    const std::string out = fuzz::Get("statics0.mul");
    fuzz::Check(index.size() == std::size_t{format.entryCount} * 12, "the index has the wrong size");
    for (std::size_t e = 0; e < format.entryCount; ++e) {
        const auto* entry = reinterpret_cast<const unsigned char*>(index.data()) + e * 12;
        const std::uint32_t offset = Get32(entry);
        const std::uint32_t length = Get32(entry + 4);
        fuzz::Check(offset == kNoData || std::uint64_t{offset} + length <= out.size(), "an entry points outside the data");
    }
    fuzz::CheckNoTemporaries();
    return 0;
}
