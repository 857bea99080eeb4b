#include "patch/VerdataPatcher.h"

#include <algorithm>
#include <string>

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
constexpr std::size_t kWriteBuffer = std::size_t{256} << 10;

// The blocks are gathered from all over the sources in key order; asking for the next
// ones early hides most of the memory latency of that gather.
constexpr std::size_t kPrefetchAhead = 32;

void Prefetch(const BlockClass& block)
{
#if defined(__GNUC__)
    const std::size_t reach = std::min<std::size_t>(block.Length, 2048);
    for (std::size_t at = 0; at < reach; at += 64)
        __builtin_prefetch(block.Data + at);
#else
    (void)block;
#endif
}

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
        BlockClass& b = blocks.AddBlock();
        b.FileId = Get32(entry);
        b.BlockId = Get32(entry + 4);
        b.Offset = Get32(entry + 8);
        b.Length = Get32(entry + 12);
        b.Extra = Get32(entry + 16);
        if (b.Length == 0)
            continue;
        if (b.Offset > size || b.Length > size - b.Offset)
            throw DamagedFile(file.FormedPath(), "the data of block " + std::to_string(k) + " lie past its end");
        b.Data = bytes + b.Offset;
    }
}

void MergePatch(const MappedFile& file, BlockManager& blocks)
{
    const unsigned char* bytes = file.Data();
    const std::size_t size = file.Size();
    for (std::size_t pos = 0; pos < size;) {
        if (size - pos < kEntrySize)
            throw DamagedFile(file.FormedPath(), "the last record is cut short");
        const unsigned char* header = bytes + pos;
        pos += kEntrySize;
        BlockClass& b = blocks.AddBlock();
        b.FileId = Get32(header);
        b.BlockId = Get32(header + 4);
        b.Length = Get32(header + 12);
        b.Extra = Get32(header + 16);
        if (b.Length > size - pos)
            throw DamagedFile(file.FormedPath(), "the last record is cut short");
        b.Data = bytes + pos;
        pos += b.Length;
        blocks.RemoveDuplicate();
        if (blocks.Count() > BlockManager::kMaxBlocks)
            throw DamagedFile(file.FormedPath(), "the merge would hold " + TooMany());
    }
}

}  // namespace

void MergeVerdata(const std::string& source, const std::string& patch, const std::string& output,
                  const Progress& progress)
{
    MappedFile sourceFile(source);
    MappedFile patchFile(patch);
    AtomicFile out(output);
    progress.Report("Verdata_StartPatching");

    BlockManager blocks;
    // Every patch record takes at least 20 bytes; the table never holds more than its limit.
    blocks.Reserve(std::min<std::size_t>(BlockManager::kMaxBlocks + 1,
                                         (sourceFile.Size() >= 4 ? Get32(sourceFile.Data()) : 0) +
                                             patchFile.Size() / kEntrySize));
    LoadSource(sourceFile, blocks);
    MergePatch(patchFile, blocks);
    blocks.SortBlocks();

    const std::size_t count = blocks.Count();
    progress.gauge.SetRange(0, static_cast<int>(count), 0);

    // The table, then the data in the same order, packed behind it.
    BufferedOutput data(out, kWriteBuffer);
    Put32(data.Append(4), static_cast<std::uint32_t>(count));
    std::uint64_t offset = 4 + count * kEntrySize;
    for (std::size_t i = 0; i < count; ++i) {
        const BlockClass& b = blocks.Block(i);
        if (offset + b.Length > kNoData)
            throw DamagedFile(output, "the file would grow past 4 GiB");
        unsigned char* bytes = data.Append(kEntrySize);
        Put32(bytes, b.FileId);
        Put32(bytes + 4, b.BlockId);
        Put32(bytes + 8, static_cast<std::uint32_t>(offset));
        Put32(bytes + 12, b.Length);
        Put32(bytes + 16, b.Extra);
        offset += b.Length;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kPrefetchAhead < count)
            Prefetch(blocks.Block(i + kPrefetchAhead));
        data.WriteMapped(blocks.Block(i).Data, blocks.Block(i).Length);
    }
    data.Flush();
    out.Commit();
}

}  // namespace ostv
