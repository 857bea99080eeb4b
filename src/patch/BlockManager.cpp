#include "patch/BlockManager.h"

#include <algorithm>

namespace ostv {

BlockClass& BlockManager::AddBlock()
{
    return blocks_.emplace_back();
}

void BlockManager::RemoveDuplicate()
{
    if (blocks_.empty())
        return;
    const std::size_t last = blocks_.size() - 1;
    // Blocks added without a duplicate check (the source's) join the index here, the first
    // slot of a key winning, as a search from slot 0 would find it.
    if (firstSlot_.empty())
        firstSlot_.reserve(kMaxBlocks);
    for (; indexed_ < last; ++indexed_)
        firstSlot_.emplace(Key(blocks_[indexed_]), indexed_);
    const auto [it, added] = firstSlot_.emplace(Key(blocks_[last]), last);
    if (added) {
        indexed_ = last + 1;
        return;
    }
    blocks_[it->second] = blocks_[last];
    blocks_.pop_back();
}

void BlockManager::SortBlocks()
{
    std::stable_sort(blocks_.begin(), blocks_.end(), [](const BlockClass& a, const BlockClass& b) {
        return a.FileId != b.FileId ? a.FileId < b.FileId : a.BlockId < b.BlockId;
    });
    firstSlot_.clear();
    indexed_ = 0;
}

}  // namespace ostv
