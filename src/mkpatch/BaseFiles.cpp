// Base files: a modified data file shipped whole, and the byte comparison that tells an
// unchanged file.
#include <algorithm>
#include <cstring>
#include <vector>

#include "mkpatch/Diff.h"
#include "patch/InputFile.h"

namespace ostv::mkpatch {

namespace {

// One mebibyte: files are copied and compared in chunks of this size, so memory use does not grow
// with file size.
constexpr std::size_t kChunk = std::size_t{1} << 20;

}  // namespace

void CopyInto(const std::string& from, OutputFile& out)
{
    std::vector<unsigned char> chunk(kChunk);
    InputFile in(from);
    // Each pass handles at most one chunk, and the last pass handles the remainder; a 2.5 MiB file
    // takes passes of 1, 1 and 0.5 MiB.
    while (in.Remaining()) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(in.Remaining(), kChunk));
        in.ReadExactly(chunk.data(), n);
        out.Write(chunk.data(), n);
    }
}

DiffResult ShipBase(const Group& group, const GroupPaths& modified, GroupOutput& out, const std::string& reason)
{
    // Whatever the output held is dropped first, so the result holds base files only.
    out.Drop();
    std::size_t i = 0;
    // modified is indexed in the group's file order, and at throws if it holds fewer paths than
    // the group has files.
    for (const GroupFile& f : group)
        CopyInto(modified.at(i++), out.File(f.baseSuffix));
    DiffResult r;
    r.kind = DiffResult::Kind::Base;
    r.summary = "shipped whole as base files (" + reason + ")";
    return r;
}

bool SameBytes(const std::string& a, const std::string& b)
{
    InputFile fa(a);
    InputFile fb(b);
    // Different sizes mean different files without any reading; with equal sizes, fa's remaining
    // count drives both reads.
    if (fa.Size() != fb.Size())
        return false;
    std::vector<unsigned char> ca(kChunk), cb(kChunk);
    while (fa.Remaining()) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(fa.Remaining(), kChunk));
        fa.ReadExactly(ca.data(), n);
        fb.ReadExactly(cb.data(), n);
        if (std::memcmp(ca.data(), cb.data(), n) != 0)
            return false;
    }
    return true;
}

}  // namespace ostv::mkpatch
