#pragma once
// A stable sort by a 64-bit key, for the tens of thousands of verdata blocks of a merge or a
// diff: least significant byte first, one pass per byte in which the keys differ, no
// comparisons. Items with equal keys keep their order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace ostv {

// Sorts items[0, n), using spare[0, n) as room; keyOf(item) gives the key.
template <typename Item, typename KeyOf>
void SortByKey(Item* items, Item* spare, std::size_t n, const KeyOf& keyOf)
{
    if (std::is_sorted(items, items + n, [&](const Item& a, const Item& b) { return keyOf(a) < keyOf(b); }))
        return;
    std::uint32_t counts[8][256] = {};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t key = keyOf(items[i]);
        for (unsigned d = 0; d < 8; ++d)
            ++counts[d][(key >> (8 * d)) & 0xFF];
    }
    Item* from = items;
    Item* to = spare;
    for (unsigned d = 0; d < 8; ++d) {
        const unsigned shift = 8 * d;
        std::uint32_t* start = counts[d];
        if (start[(keyOf(from[0]) >> shift) & 0xFF] == n)
            continue;  // one value of this byte for all
        std::uint32_t sum = 0;
        for (unsigned v = 0; v < 256; ++v)
            sum += std::exchange(start[v], sum);
        for (std::size_t i = 0; i < n; ++i)
            to[start[(keyOf(from[i]) >> shift) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != items)
        std::copy(from, from + n, items);
}

}  // namespace ostv
