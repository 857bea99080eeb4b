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
        firstSlot_.FindOrAdd(Key(blocks_[indexed_]), static_cast<std::uint32_t>(indexed_), KeyOfSlot{this});
    const std::uint32_t first =
        firstSlot_.FindOrAdd(Key(blocks_[last]), static_cast<std::uint32_t>(last), KeyOfSlot{this});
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
    const std::size_t n = blocks_.size();
    std::vector<std::uint64_t> keys(n);
    std::vector<std::uint32_t> order(n), spare(n);
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = Key(blocks_[i]);
        order[i] = static_cast<std::uint32_t>(i);
    }
    std::vector<std::uint32_t> start(65537);
    for (unsigned shift = 0; shift < 64 && n > 1; shift += 16) {
        std::fill(start.begin(), start.end(), 0u);
        for (const std::uint64_t k : keys)
            ++start[((k >> shift) & 0xFFFF) + 1];
        if (start[((keys[0] >> shift) & 0xFFFF) + 1] == n)
            continue;  // one digit for all: nothing to order
        for (std::size_t d = 1; d < start.size(); ++d)
            start[d] += start[d - 1];
        for (const std::uint32_t slot : order)
            spare[start[(keys[slot] >> shift) & 0xFFFF]++] = slot;
        order.swap(spare);
    }
    // Slot i takes the block of slot order[i]: follow each cycle of the permutation once.
    for (std::size_t i = 0; i < n; ++i) {
        if (order[i] == i)
            continue;
        const BlockClass first = blocks_[i];
        std::size_t at = i;
        while (order[at] != i) {
            const std::size_t from = order[at];
            blocks_[at] = blocks_[from];
            order[at] = static_cast<std::uint32_t>(at);
            at = from;
        }
        blocks_[at] = first;
        order[at] = static_cast<std::uint32_t>(at);
    }
    firstSlot_.Clear();
    indexed_ = 0;
}

}  // namespace ostv
