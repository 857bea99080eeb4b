#include "patch/BlockManager.h"

#include <algorithm>
#include <utility>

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
    for (; indexed_ < last; ++indexed_)
        firstSlot_.FindOrAdd(Key(blocks_[indexed_]), static_cast<std::uint32_t>(indexed_));
    const std::uint32_t first = firstSlot_.FindOrAdd(Key(blocks_[last]), static_cast<std::uint32_t>(last));
    if (first == last) {
        indexed_ = last + 1;
        return;
    }
    blocks_[first] = blocks_[last];
    blocks_.pop_back();
}

void BlockManager::SortBlocks()
{
    // Least significant digit first, 16 bits a pass: each pass is stable, so blocks with
    // equal keys keep their slot order, and the key compares as (FileId, BlockId) unsigned.
    struct Item {
        std::uint64_t key;
        std::uint32_t slot;
    };
    const std::size_t n = blocks_.size();
    std::vector<Item> items(n), spare(n);
    for (std::size_t i = 0; i < n; ++i)
        items[i] = {Key(blocks_[i]), static_cast<std::uint32_t>(i)};
    std::vector<std::uint32_t> start(65537);
    for (unsigned shift = 0; shift < 64 && n > 1; shift += 16) {
        std::fill(start.begin(), start.end(), 0u);
        for (const Item& it : items)
            ++start[((it.key >> shift) & 0xFFFF) + 1];
        if (start[((items[0].key >> shift) & 0xFFFF) + 1] == n)
            continue;  // one digit for all: nothing to order
        for (std::size_t d = 1; d < start.size(); ++d)
            start[d] += start[d - 1];
        for (const Item& it : items)
            spare[start[(it.key >> shift) & 0xFFFF]++] = it;
        items.swap(spare);
    }
    std::vector<BlockClass> sorted;
    sorted.reserve(n);
    for (const Item& it : items)
        sorted.push_back(blocks_[it.slot]);
    blocks_.swap(sorted);
    firstSlot_.Clear();
    indexed_ = 0;
}

}  // namespace ostv
