// The verdata merge on any source and patch file: it either throws ostv::Error and leaves
// the output as it was, or writes a table whose entries all lie inside the file.
#include "FuzzSupport.h"
#include "patch/LittleEndian.h"
#include "patch/VerdataPatcher.h"
#include "platform/Error.h"

using namespace ostv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto piece = fuzz::Split(data, size, 2);
    fuzz::Put("Patches/Backup/verdata.mul", piece[0]);
    fuzz::Put("Patches/SET_Verdata.pch", piece[1]);
    fuzz::Put("verdata.mul", "old verdata");

    const std::string& dir = fuzz::ScratchDir();
    fuzz::Silent silent;
    try {
        MergeVerdata(dir + "Patches/Backup/verdata.mul", dir + "Patches/SET_Verdata.pch", dir + "verdata.mul",
                     silent.progress);
    } catch (const Error&) {
        fuzz::Check(fuzz::Get("verdata.mul") == "old verdata", "a failed merge changed verdata.mul");
        fuzz::CheckNoTemporaries();
        return 0;
    }
    const std::string out = fuzz::Get("verdata.mul");
    fuzz::Check(out.size() >= 4, "no block count");
    const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
    const std::uint32_t count = Get32(bytes);
    fuzz::Check(4 + std::uint64_t{count} * 20 <= out.size(), "the table is cut short");
    for (std::uint32_t i = 0; i < count; ++i) {
        const unsigned char* entry = bytes + 4 + std::size_t{i} * 20;
        const std::uint32_t offset = Get32(entry + 8);
        const std::uint32_t length = Get32(entry + 12);
        fuzz::Check(offset == kNoData || std::uint64_t{offset} + length <= out.size(), "an entry points outside the file");
    }
    fuzz::CheckNoTemporaries();
    return 0;
}
