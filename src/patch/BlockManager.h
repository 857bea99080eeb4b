#pragma once
// The blocks of one verdata merge. A block's data are a view into its source or patch file,
// which the merge keeps open (mapped) until the new file is written.
#include <cstddef>
#include <cstdint>

#include "patch/KeyIndex.h"
#include <vector>

namespace ostv {

struct BlockClass {
    std::uint32_t FileId = 0;
    std::uint32_t BlockId = 0;
    std::uint32_t Offset = 0;  // in the source file; not used for the output
    std::uint32_t Length = 0;
    std::uint32_t Extra = 0;
    const unsigned char* Data = nullptr;  // Length bytes
};

class BlockManager {
public:
    static constexpr std::size_t kMaxBlocks = 65536;

    std::size_t Count() const { return blocks_.size(); }
    const BlockClass& Block(std::size_t slot) const { return blocks_[slot]; }
    // Room for `n` blocks, and keys for as many, without growing.
    void Reserve(std::size_t n)
    {
        blocks_.reserve(n);
        firstSlot_.Reserve(n, KeyOfSlot{this});
    }

    // A new, unfilled block in slot Count() - 1.
    BlockClass& AddBlock();
    // When an earlier slot holds a block with the key of the last one, the first such block
    // is replaced by the last one, which leaves its slot. A key index keeps this constant-time.
    void RemoveDuplicate();
    // Ascending by FileId, then BlockId, unsigned; blocks with equal keys keep their order.
    void SortBlocks();

private:
    static std::uint64_t Key(const BlockClass& b) { return std::uint64_t{b.FileId} << 32 | b.BlockId; }
    struct KeyOfSlot {
        const BlockManager* manager;
        std::uint64_t operator()(std::uint32_t slot) const { return Key(manager->blocks_[slot]); }
    };

    std::vector<BlockClass> blocks_;
    KeyIndex firstSlot_;        // key -> lowest slot holding it
    std::size_t indexed_ = 0;  // slots below this are in firstSlot_
};

}  // namespace ostv
