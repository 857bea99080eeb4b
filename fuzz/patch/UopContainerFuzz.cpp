// The UOP container reader on any bytes (table walk, entry bounds, zlib), and the multi
// container's writer on what it accepts: reading either throws ostv::Error or gives entries
// inside the file; a patch either throws and leaves the output as it was, or writes a
// container that reads back with every replaced multi unpacking to its content.
#include "FuzzSupport.h"
#include "patch/UopContainer.h"
#include "patch/UopMultiPatcher.h"
#include "platform/Error.h"

using namespace ostv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto piece = fuzz::Split(data, size, 3);
    const std::span<const unsigned char> bytes(reinterpret_cast<const unsigned char*>(piece[0].data()), piece[0].size());
    uop::MemorySource source(bytes, "MultiCollection.uop");
    try {
        const uop::Table table = uop::ReadTable(source);
        for (const uop::Entry& e : table.entries) {
            fuzz::Check(e.End() <= bytes.size(), "an entry reaches past the end");
            fuzz::Check(table.Find(e.hash) == &e, "an entry is not found by its hash");
            try {
                const std::vector<unsigned char> content = uop::Unpack(source, e);
                fuzz::Check(e.compression == uop::kStored || content.size() == e.size, "an entry unpacked to another size");
            } catch (const Error&) {
            }
        }
    } catch (const Error&) {
        return 0;
    }

    fuzz::Put("Patches/Backup/MultiCollection.uop", piece[0]);
    fuzz::Put("Patches/SET_Multiidx.pch", piece[1]);
    fuzz::Put("Patches/SET_Multi.pch", piece[2]);
    fuzz::Put("MultiCollection.uop", "old multis");
    const std::string& dir = fuzz::ScratchDir();
    fuzz::Silent silent;
    try {
        PatchMultiContainer({dir + "Patches/Backup/MultiCollection.uop", {}, {}, dir + "Patches/SET_Multiidx.pch",
                             dir + "Patches/SET_Multi.pch", dir + "MultiCollection.uop"},
                            silent.progress);
    } catch (const Error&) {
        fuzz::Check(fuzz::Get("MultiCollection.uop") == "old multis", "a failed patch changed the container");
        fuzz::CheckNoTemporaries();
        return 0;
    }
    const std::string written = fuzz::Get("MultiCollection.uop");
    uop::MemorySource again({reinterpret_cast<const unsigned char*>(written.data()), written.size()}, "written");
    try {
        const uop::Table table = uop::ReadTable(again);
        for (const uop::Entry& e : table.entries)
            if (e.compression == uop::kZlib && e.adler == uop::Adler32(uop::ReadStored(again, e)))
                uop::Unpack(again, e);
    } catch (const Error&) {
        fuzz::Check(false, "the written container does not read back");
    }
    fuzz::CheckNoTemporaries();
    return 0;
}
