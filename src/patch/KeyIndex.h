#pragma once
// The first slot that holds each 64-bit key: an open-addressing table, so that a merge of
// tens of thousands of blocks makes no allocation per block.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostv {

class KeyIndex {
public:
    // The slot recorded for `key`; when there is none, `slot` is recorded and returned.
    std::uint32_t FindOrAdd(std::uint64_t key, std::uint32_t slot)
    {
        if (2 * (used_ + 1) > slots_.size())
            Grow();
        std::size_t i = Home(key);
        while (slots_[i] != 0) {
            if (keys_[i] == key)
                return slots_[i] - 1;
            i = (i + 1) & mask_;
        }
        keys_[i] = key;
        slots_[i] = slot + 1;
        ++used_;
        return slot;
    }

    void Clear()
    {
        keys_.clear();
        slots_.clear();
        used_ = 0;
        mask_ = 0;
        bits_ = 0;
    }

private:
    std::size_t Home(std::uint64_t key) const
    {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_)) & mask_;
    }

    void Grow()
    {
        std::vector<std::uint64_t> keys;
        std::vector<std::uint32_t> slots;
        keys.swap(keys_);
        slots.swap(slots_);
        bits_ = bits_ ? bits_ + 1 : 12;
        keys_.assign(std::size_t{1} << bits_, 0);
        slots_.assign(std::size_t{1} << bits_, 0);
        mask_ = keys_.size() - 1;
        used_ = 0;
        for (std::size_t i = 0; i < slots.size(); ++i)
            if (slots[i] != 0)
                FindOrAdd(keys[i], slots[i] - 1);
    }

    std::vector<std::uint64_t> keys_;
    std::vector<std::uint32_t> slots_;  // slot + 1; 0 marks a free place
    std::size_t used_ = 0;
    std::size_t mask_ = 0;
    unsigned bits_ = 0;
};

}  // namespace ostv
