#include "patch/VerdataPatcher.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>

#include "patch/BlockManager.h"
#include "patch/BufferedOutput.h"
#include "patch/Damaged.h"
#include "patch/LittleEndian.h"
#include "patch/MappedFile.h"
#include "platform/AtomicFile.h"
#include "platform/Files.h"

namespace ostv {

namespace {

constexpr std::size_t kEntrySize = 20;

// The merge's reads are ones the processor cannot foresee: the patch headers form a chain
// (each behind the data of the one before), and the blocks are gathered from all over the
// sources in key order. Asking for the bytes early hides most of the memory latency.
void Prefetch(const unsigned char* from, std::size_t size)
{
#if defined(__GNUC__)
    for (std::size_t at = 0; at < size; at += 64)
        __builtin_prefetch(from + at);
#else
    (void)from;
    (void)size;
#endif
}

constexpr std::size_t kPatchReadAhead = 2048;
constexpr std::size_t kBlocksAhead = 16;

std::string TooMany()
{
    return "more than " + std::to_string(BlockManager::kMaxBlocks) + " blocks";
}

void LoadSource(const MappedFile& file, BlockManager& blocks)
{
    const unsigned char* bytes = file.Data();
    const std::size_t size = file.Size();
    if (size < 4)
        throw DamagedFile(file.FormedPath(), "the file has no block count");
    const std::uint32_t count = Get32(bytes);
    if (count > BlockManager::kMaxBlocks)
        throw DamagedFile(file.FormedPath(), TooMany());
    if (std::size_t{count} * kEntrySize > size - 4)
        throw DamagedFile(file.FormedPath(), "the block table is cut short");
    for (std::uint32_t k = 0; k < count; ++k) {
        const unsigned char* entry = bytes + 4 + std::size_t{k} * kEntrySize;
        const std::uint32_t offset = Get32(entry + 8);
        BlockClass b{Get32(entry), Get32(entry + 4), Get32(entry + 12), Get32(entry + 16), nullptr};
        if (b.Length != 0 && (offset > size || b.Length > size - offset))
            throw DamagedFile(file.FormedPath(), "the data of block " + std::to_string(k) + " lie past its end");
        if (b.Length != 0)
            b.Data = bytes + offset;
        blocks.AddBlock(b);
    }
}

void MergePatch(const MappedFile& file, BlockManager& blocks)
{
    const unsigned char* bytes = file.Data();
    const std::size_t size = file.Size();
    std::size_t asked = 0;
    for (std::size_t pos = 0; pos < size;) {
        if (asked < pos + kPatchReadAhead) {
            const std::size_t upTo = std::min(size, pos + 2 * kPatchReadAhead);
            Prefetch(bytes + asked, upTo - std::min(asked, upTo));
            asked = std::max(asked, upTo);
        }
        if (size - pos < kEntrySize)
            throw DamagedFile(file.FormedPath(), "the last record is cut short");
        const unsigned char* header = bytes + pos;
        pos += kEntrySize;
        const BlockClass b{Get32(header), Get32(header + 4), Get32(header + 12), Get32(header + 16), bytes + pos};
        if (b.Length > size - pos)
            throw DamagedFile(file.FormedPath(), "the last record is cut short");
        blocks.AddPatchBlock(b);
        pos += b.Length;
        // Folded in a table's worth at a time, so that memory stays bounded by the table.
        if (blocks.PatchBlocksWaiting() == BlockManager::kMaxBlocks || pos == size) {
            blocks.SortBlocks();
            if (blocks.Count() > BlockManager::kMaxBlocks)
                throw DamagedFile(file.FormedPath(), "the merge would hold " + TooMany());
        }
    }
}

}  // namespace

void MergeVerdata(const std::string& source, const std::string& patch, const std::string& output,
                  const Progress& progress, const std::function<void()>& beforeReplacing)
{
    MappedFile sourceFile(source, MappedFile::Paging::Later);
    MappedFile patchFile(patch);
    AtomicFile out(output);
    progress.Report("Verdata_StartPatching");

    BlockManager blocks;
    // Every patch record takes at least 20 bytes; the source's table is checked by LoadSource.
    blocks.Reserve(std::min<std::size_t>(BlockManager::kMaxBlocks,
                                         sourceFile.Size() >= 4 ? Get32(sourceFile.Data()) : 0),
                   std::min<std::size_t>(BlockManager::kMaxBlocks, patchFile.Size() / kEntrySize));
    // The source's pages come in beside the work on the tables, which needs only its first ones.
    std::jthread pages;
    try {
        pages = std::jthread([&sourceFile] { sourceFile.BringIn(); });
    } catch (const std::system_error&) {
        // They come in as the blocks are read.
    }
    LoadSource(sourceFile, blocks);
    blocks.SortBlocks();
    MergePatch(patchFile, blocks);

    const std::size_t count = blocks.Count();
    progress.gauge.SetRange(0, static_cast<int>(count), 0);

    // The table, then the data in the same order, packed behind it. Offsets are 32-bit.
    std::uint64_t total = 4 + count * kEntrySize;
    for (std::size_t i = 0; i < count; ++i)
        total += blocks.Block(i).Length;
    if (total > kNoData)
        throw DamagedFile(output, "the file would grow past 4 GiB");
    out.Preallocate(total);

    BufferedOutput data(out);
    Put32(data.Append(4), static_cast<std::uint32_t>(count));
    std::uint64_t offset = 4 + count * kEntrySize;
    constexpr std::size_t kEntriesAtOnce = 4096;
    for (std::size_t first = 0; first < count; first += kEntriesAtOnce) {
        const std::size_t n = std::min(kEntriesAtOnce, count - first);
        unsigned char* bytes = data.Append(n * kEntrySize);
        for (std::size_t i = first; i < first + n; ++i, bytes += kEntrySize) {
            const BlockClass& b = blocks.Block(i);
            Put32(bytes, b.FileId);
            Put32(bytes + 4, b.BlockId);
            Put32(bytes + 8, static_cast<std::uint32_t>(offset));
            Put32(bytes + 12, b.Length);
            Put32(bytes + 16, b.Extra);
            offset += b.Length;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kBlocksAhead < count) {
            const BlockClass& ahead = blocks.Block(i + kBlocksAhead);
            Prefetch(ahead.Data, std::min<std::size_t>(ahead.Length, 2048));
        }
        const BlockClass& b = blocks.Block(i);
        data.WriteMapped(b.Data, b.Length);
    }
    data.Flush();
    if (beforeReplacing)
        beforeReplacing();
    out.Commit();
}

}  // namespace ostv
