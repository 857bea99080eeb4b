#pragma once
// The blocks of one verdata merge. A block's data are a view into its source or patch file,
// which the merge keeps open (mapped) until the new file is written.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace ostv {

// Without initializers of its own, so that a table of them costs nothing before it is filled.
struct BlockClass {
    std::uint32_t FileId;
    std::uint32_t BlockId;
    std::uint32_t Length;
    std::uint32_t Extra;
    const unsigned char* Data;  // Length bytes
};

class BlockManager {
public:
    static constexpr std::size_t kMaxBlocks = 65536;

    // Room for the source's blocks and for patch blocks, without growing.
    void Reserve(std::size_t sourceBlocks, std::size_t patchBlocks);

    // A block of the source, in table order. Source blocks are never merged with each other.
    void AddBlock(const BlockClass& block);
    // A block of the patch, in file order. It replaces the first block of the same key (a
    // later patch block of that key replacing it again), else it is a new block.
    void AddPatchBlock(const BlockClass& block);
    std::size_t PatchBlocksWaiting() const { return waiting_; }

    // Puts the blocks in order, ascending by FileId, then BlockId, unsigned; blocks with equal
    // keys keep their order. Then folds in the patch blocks added since the last call. Call
    // it again after more patch blocks to fold those in too.
    void SortBlocks();

    std::size_t Count() const { return count_; }
    const BlockClass& Block(std::size_t slot) const { return blocks_[slot]; }

private:
    void Add(const BlockClass& block);
    // Stable by key: blocks [first, first + n), with spare_ as room.
    void SortRange(std::size_t first, std::size_t n);

    // Plain arrays: a merge fills what it uses and no more, so none of it is written twice.
    std::unique_ptr<BlockClass[]> blocks_;  // the table, then the patch blocks waiting
    std::unique_ptr<BlockClass[]> spare_;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
    std::size_t waiting_ = 0;
    bool sorted_ = false;
};

}  // namespace ostv
