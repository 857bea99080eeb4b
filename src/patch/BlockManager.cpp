#include "patch/BlockManager.h"

#include <algorithm>
#include <utility>

#include "patch/KeySort.h"


namespace ostv {

namespace {

std::uint64_t Key(const BlockClass& b) { return std::uint64_t{b.FileId} << 32 | b.BlockId; }

}  // namespace

void BlockManager::Reserve(std::size_t sourceBlocks, std::size_t patchBlocks)
{
    const std::size_t wanted = sourceBlocks + patchBlocks;
    if (wanted <= capacity_)
        return;
    std::unique_ptr<BlockClass[]> blocks(new BlockClass[wanted]);
    std::copy(blocks_.get(), blocks_.get() + count_ + waiting_, blocks.get());
    blocks_ = std::move(blocks);
    spare_.reset(new BlockClass[wanted]);
    capacity_ = wanted;
}

void BlockManager::Add(const BlockClass& block)
{
    if (count_ + waiting_ == capacity_)
        Reserve(capacity_, std::max<std::size_t>(capacity_, 1024));
    blocks_[count_ + waiting_] = block;
}

void BlockManager::AddBlock(const BlockClass& block)
{
    Add(block);
    ++count_;
}

void BlockManager::AddPatchBlock(const BlockClass& block)
{
    Add(block);
    ++waiting_;
}

void BlockManager::SortRange(std::size_t first, std::size_t n)
{
    SortByKey(blocks_.get() + first, spare_.get(), n, Key);
}

void BlockManager::SortBlocks()
{
    if (!sorted_) {
        SortRange(0, count_);
        sorted_ = true;
    }
    if (waiting_ == 0)
        return;
    SortRange(count_, waiting_);
    // One walk of both in key order into the spare room. Of equal patch keys the last in file
    // order wins; it takes the place of the first block of its key, the others of that key
    // staying behind it.
    const BlockClass* table = blocks_.get();
    const BlockClass* patches = blocks_.get() + count_;
    BlockClass* out = spare_.get();
    std::size_t i = 0, n = 0;
    for (std::size_t j = 0; j < waiting_;) {
        const std::uint64_t key = Key(patches[j]);
        while (j + 1 < waiting_ && Key(patches[j + 1]) == key)
            ++j;
        for (; i < count_ && Key(table[i]) < key; ++i)
            out[n++] = table[i];
        out[n++] = patches[j++];
        if (i < count_ && Key(table[i]) == key)
            ++i;
    }
    for (; i < count_; ++i)
        out[n++] = table[i];
    blocks_.swap(spare_);
    count_ = n;
    waiting_ = 0;
}

}  // namespace ostv
