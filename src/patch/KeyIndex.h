#pragma once
// The first slot that holds each 64-bit key: an open-addressing table, so that a merge of
// tens of thousands of blocks makes no allocation per block. A place holds the slot and a
// fingerprint of the key; the key itself is read back from the slot to confirm a match.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostv {

class KeyIndex {
public:
    // Room for `count` keys without growing.
    template <typename KeyOfSlot>
    void Reserve(std::size_t count, const KeyOfSlot& keyOf)
    {
        while (2 * count > places_.size())
            Grow(keyOf);
    }

    // The slot recorded for `key`; when there is none, `slot` is recorded and returned.
    // keyOf(s) gives the key of a recorded slot s.
    template <typename KeyOfSlot>
    std::uint32_t FindOrAdd(std::uint64_t key, std::uint32_t slot, const KeyOfSlot& keyOf)
    {
        if (2 * (used_ + 1) > places_.size())
            Grow(keyOf);
        const std::uint64_t hash = key * 0x9E3779B97F4A7C15ull;
        const auto print = static_cast<std::uint32_t>(hash);
        std::size_t i = static_cast<std::size_t>(hash >> (64 - bits_)) & mask_;
        while (places_[i].slot != 0) {
            if (places_[i].print == print && keyOf(places_[i].slot - 1) == key)
                return places_[i].slot - 1;
            i = (i + 1) & mask_;
        }
        places_[i] = {slot + 1, print};
        ++used_;
        return slot;
    }

    void Clear()
    {
        places_.clear();
        used_ = 0;
        mask_ = 0;
        bits_ = 0;
    }

private:
    struct Place {
        std::uint32_t slot;  // slot + 1; 0 marks a free place
        std::uint32_t print;
    };

    template <typename KeyOfSlot>
    void Grow(const KeyOfSlot& keyOf)
    {
        std::vector<Place> old;
        old.swap(places_);
        bits_ = bits_ ? bits_ + 1 : 12;
        places_.assign(std::size_t{1} << bits_, Place{0, 0});
        mask_ = places_.size() - 1;
        used_ = 0;
        for (const Place& p : old)
            if (p.slot != 0)
                FindOrAdd(keyOf(p.slot - 1), p.slot - 1, keyOf);
    }

    std::vector<Place> places_;
    std::size_t used_ = 0;
    std::size_t mask_ = 0;
    unsigned bits_ = 0;
};

}  // namespace ostv
