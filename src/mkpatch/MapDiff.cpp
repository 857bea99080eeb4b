// The map: 196-byte blocks at fixed places; a changed block becomes a 200-byte record.
#include <algorithm>
#include <cstring>
#include <vector>

#include "mkpatch/Diff.h"
#include "patch/InputFile.h"
#include "patch/LittleEndian.h"
#include "patch/MapPatcher.h"
#include "platform/Error.h"
#include "platform/Paths.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace ostv::mkpatch {

namespace {

// Both maps are seen in slices of this many blocks, so memory stays small.
constexpr std::uint32_t kSliceBlocks = 32768;

// The file's bytes slice by slice, front to back: mapped a window at a time where the system
// can (no copy out of the page cache), else read into a buffer.
class SliceReader {
public:
    explicit SliceReader(const std::string& formedPath) : input_(formedPath)
    {
#ifndef _WIN32
        fd_ = ::open(Locate(formedPath).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            throw CannotOpen(formedPath);
#endif
    }
    ~SliceReader()
    {
#ifndef _WIN32
        Unmap();
        if (fd_ >= 0)
            ::close(fd_);
#endif
    }
    SliceReader(const SliceReader&) = delete;
    SliceReader& operator=(const SliceReader&) = delete;

    std::uint64_t Size() const { return input_.Size(); }

    // The next `size` bytes; valid until the next call.
    const unsigned char* Next(std::size_t size)
    {
#ifndef _WIN32
        Unmap();
        const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
        const std::uint64_t start = offset_ - offset_ % page;
        const std::size_t lead = static_cast<std::size_t>(offset_ - start);
        if (offset_ + size <= input_.Size()) {
            void* p = ::mmap(nullptr, lead + size, PROT_READ, MAP_PRIVATE, fd_,
                             static_cast<off_t>(start));
            if (p != MAP_FAILED) {
                window_ = p;
                windowSize_ = lead + size;
                offset_ += size;
                return static_cast<const unsigned char*>(p) + lead;
            }
        }
        // Mapping refused: read from here on.
        if (input_.Position() != offset_)
            throw CannotOpen(input_.FormedPath());
#endif
        buffer_.resize(size);
        input_.ReadExactly(buffer_.data(), size);
        offset_ += size;
        return buffer_.data();
    }

private:
#ifndef _WIN32
    void Unmap()
    {
        if (window_)
            ::munmap(window_, windowSize_);
        window_ = nullptr;
    }
    int fd_ = -1;
    void* window_ = nullptr;
    std::size_t windowSize_ = 0;
#endif
    InputFile input_;
    std::uint64_t offset_ = 0;
    std::vector<unsigned char> buffer_;
};

}  // namespace

DiffResult DiffMap(const Group& group, const GroupPaths& original, const GroupPaths& modified, GroupOutput& out)
{
    const std::uint32_t blocks = kMapGeometry.blocksPerPart * kMapGeometry.parts;
    const std::uint64_t mapSize = std::uint64_t{blocks} * kMapBlockSize;
    std::string reason;
    {
        SliceReader from(original.at(0));
        SliceReader to(modified.at(0));
        // A launch carries over the first four parts of its source and nothing after them.
        if (from.Size() < mapSize)
            reason = "the original map0.mul is shorter than " + std::to_string(mapSize) + " bytes";
        else if (to.Size() != mapSize)
            reason = "the modified map0.mul is " + std::to_string(to.Size()) + " bytes long, not " +
                     std::to_string(mapSize);
        if (reason.empty()) {
            std::uint32_t changed = 0;
            OutputFile* patch = nullptr;
            for (std::uint32_t first = 0; first < blocks; first += kSliceBlocks) {
                const std::uint32_t n = std::min(kSliceBlocks, blocks - first);
                const std::size_t bytes = std::size_t{n} * kMapBlockSize;
                const unsigned char* a = from.Next(bytes);
                const unsigned char* b = to.Next(bytes);
                // Most of a map stays as it was: a whole slice alike needs no look at its blocks.
                if (std::memcmp(a, b, bytes) == 0)
                    continue;
                for (std::uint32_t m = 0; m < n; ++m) {
                    const unsigned char* block = b + std::size_t{m} * kMapBlockSize;
                    if (std::memcmp(a + std::size_t{m} * kMapBlockSize, block, kMapBlockSize) == 0)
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
