// The UOP container reader on any bytes (table walk, entry bounds, zlib), and the multi
// container's writer on what it accepts: reading either throws ostv::Error or gives entries
// inside the file; a patch either throws and leaves the output as it was, or writes a
// container that reads back with every replaced multi unpacking to its content.
#include <unordered_set>

#include "FuzzSupport.h"
#include "patch/LittleEndian.h"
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
    // The multis the patch names, as the writer packed them, must unpack.
    std::unordered_set<std::uint64_t> named;
    for (std::size_t r = 0; r + 16 <= piece[1].size(); r += 16)
        named.insert(uop::NameHash(uop::MultiName(Get32(reinterpret_cast<const unsigned char*>(piece[1].data()) + r + 12))));
    const uop::Table before = uop::ReadTable(source);
    const std::string written = fuzz::Get("MultiCollection.uop");
    uop::MemorySource again({reinterpret_cast<const unsigned char*>(written.data()), written.size()}, "written");
    try {
        const uop::Table table = uop::ReadTable(again);
        for (const uop::Entry& e : table.entries) {
            const uop::Entry* old = before.Find(e.hash);
            const bool kept = old && uop::ReadStored(source, *old) == uop::ReadStored(again, e);
            if (named.count(e.hash) && !kept) {
                fuzz::Check(e.adler == uop::Adler32(uop::ReadStored(again, e)), "a written entry has a wrong checksum");
                uop::Unpack(again, e);
            }
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        fuzz::Check(false, "the written container does not read back");
    }
    fuzz::CheckNoTemporaries();
    return 0;
}
