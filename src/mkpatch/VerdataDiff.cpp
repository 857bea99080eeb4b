// Verdata: blocks keyed by (file id, block id). A block that is new, or whose length, extra
// or data differ, becomes a patch record; a launch cannot take a block away.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "mkpatch/Diff.h"
#include "patch/BlockManager.h"
#include "patch/Damaged.h"
#include "patch/KeySort.h"
#include "patch/LittleEndian.h"
#include "patch/MappedFile.h"

namespace ostv::mkpatch {

namespace {

constexpr std::size_t kEntrySize = 20;
constexpr std::size_t kAhead = 16;

struct Table {
    MappedFile file;
    std::uint32_t count = 0;

    explicit Table(const std::string& path) : file(path)
    {
        const std::size_t size = file.Size();
        if (size < 4)
            throw DamagedFile(file.FormedPath(), "the file has no block count");
        count = Get32(file.Data());
        if (count > (size - 4) / kEntrySize)
            throw DamagedFile(file.FormedPath(), "the block table is cut short");
        for (std::uint32_t k = 0; k < count; ++k) {
            const unsigned char* e = Entry(k);
            const std::uint32_t offset = Get32(e + 8);
            const std::uint32_t length = Get32(e + 12);
            if (length != 0 && (offset > size || length > size - offset))
                throw DamagedFile(file.FormedPath(), "the data of block " + std::to_string(k) + " lie past its end");
        }
    }

    const unsigned char* Entry(std::uint32_t k) const { return file.Data() + 4 + std::size_t{k} * kEntrySize; }
    std::uint64_t Key(std::uint32_t k) const { return std::uint64_t{Get32(Entry(k))} << 32 | Get32(Entry(k) + 4); }

    // Entry numbers in key order (stable: equal keys keep their table order), with the keys.
    struct Slot {
        std::uint64_t key;
        std::uint32_t entry;
    };
    std::vector<Slot> Sorted() const
    {
        std::vector<Slot> order;
        order.reserve(count);
        for (std::uint32_t k = 0; k < count; ++k)
            order.push_back({Key(k), k});
        const auto key = [](const Slot& s) { return s.key; };
        // A table a launch wrote is in order already: no room for sorting, not even zeroed.
        if (!std::is_sorted(order.begin(), order.end(), [&](const Slot& a, const Slot& b) { return key(a) < key(b); })) {
            const std::unique_ptr<Slot[]> spare(new Slot[count]);
            SortByKey(order.data(), spare.get(), order.size(), key);
        }
        return order;
    }

    void Prefetch(const std::vector<Slot>& sorted, std::size_t at) const
    {
#if defined(__GNUC__)
        if (at >= sorted.size())
            return;
        const unsigned char* e = Entry(sorted[at].entry);
        const unsigned char* data = file.Data() + Get32(e + 8);
        const std::size_t length = std::min<std::uint32_t>(Get32(e + 12), 2048);
        if (Get32(e + 12) != 0)
            for (std::size_t k = 0; k < length; k += 64)
                __builtin_prefetch(data + k);
#else
        (void)sorted;
        (void)at;
#endif
    }

    // Sorted by key, the data packed behind the table in that order: the form a launch writes.
    bool Canonical(const std::vector<Slot>& sorted) const
    {
        std::uint64_t at = 4 + std::uint64_t{count} * kEntrySize;
        for (std::uint32_t i = 0; i < count; ++i) {
            if (sorted[i].entry != i || Get32(Entry(i) + 8) != at)
                return false;
            at += Get32(Entry(i) + 12);
        }
        return at == file.Size();
    }
};

std::string KeyText(std::uint64_t key)
{
    // Built by appending: GCC 12 warns falsely about "(" + std::to_string(...).
    std::string text = "(";
    text += std::to_string(key >> 32);
    text += ", ";
    text += std::to_string(key & 0xFFFFFFFFu);
    text += ")";
    return text;
}

}  // namespace

DiffResult DiffVerdata(const Group& group, const GroupPaths& original, const GroupPaths& modified, GroupOutput& out)
{
    std::string reason;
    {
        const Table from(original.at(0));
        const Table to(modified.at(0));
        if (from.file.Size() == to.file.Size() &&
            std::memcmp(from.file.Data(), to.file.Data(), from.file.Size()) == 0)
            return {DiffResult::Kind::Unchanged, "unchanged", {}};

        const auto fromSorted = from.Sorted();
        const auto toSorted = to.Sorted();
        auto firstDuplicate = [](const auto& sorted) -> std::string {
            for (std::size_t i = 1; i < sorted.size(); ++i)
                if (sorted[i].key == sorted[i - 1].key)
                    return KeyText(sorted[i].key);
            return {};
        };
        // A launch keeps every block of its source and replaces only the first of equal keys.
        if (const std::string dup = firstDuplicate(fromSorted); !dup.empty())
            reason = "the original verdata.mul holds block " + dup + " twice";
        else if (const std::string dup2 = firstDuplicate(toSorted); !dup2.empty())
            reason = "the modified verdata.mul holds block " + dup2 + " twice";
        else if (to.count > BlockManager::kMaxBlocks)
            reason = "the modified verdata.mul holds more than " + std::to_string(BlockManager::kMaxBlocks) + " blocks";
        // Both in key order: one walk in step pairs the blocks and finds those taken away.
        std::uint32_t replaced = 0, added = 0;
        std::size_t i = 0;
        auto takenAway = [&] {
            reason = "block " + KeyText(fromSorted[i].key) + " of the original is not in the modified verdata.mul";
        };
        if (reason.empty()) {
            OutputFile* patch = nullptr;
            for (std::size_t t = 0; t < toSorted.size(); ++t) {
                // The blocks are compared in key order, from all over both files: asking for
                // them early hides most of the memory latency.
                from.Prefetch(fromSorted, i + kAhead);
                to.Prefetch(toSorted, t + kAhead);
                const auto& slot = toSorted[t];
                if (i < fromSorted.size() && fromSorted[i].key < slot.key) {
                    takenAway();
                    break;
                }
                const unsigned char* e = to.Entry(slot.entry);
                const std::uint32_t length = Get32(e + 12);
                if (i < fromSorted.size() && fromSorted[i].key == slot.key) {
                    const unsigned char* o = from.Entry(fromSorted[i++].entry);
                    if (std::memcmp(o + 12, e + 12, 8) == 0 &&
                        (length == 0 ||
                         std::memcmp(from.file.Data() + Get32(o + 8), to.file.Data() + Get32(e + 8), length) == 0))
                        continue;
                    ++replaced;
                } else {
                    ++added;
                }
                if (!patch)
                    patch = &out.File(group.files[0].patchSuffix);
                unsigned char header[kEntrySize];
                std::memcpy(header, e, kEntrySize);
                Put32(header + 8, 0);
                patch->Write(header, kEntrySize);
                patch->Write(to.file.Data() + Get32(e + 8), length);
            }
            if (reason.empty() && i < fromSorted.size())
                takenAway();
        }
        if (reason.empty()) {
            DiffResult r;
            if (replaced + added == 0) {
                r.summary = "unchanged (the same blocks, laid out differently)";
                return r;
            }
            r.kind = DiffResult::Kind::Patch;
            r.summary = std::to_string(replaced) + " blocks replaced, " + std::to_string(added) + " added";
            if (!to.Canonical(toSorted))
                r.notes.push_back("the modified verdata.mul is not sorted by key and packed; a launch writes the "
                                  "same blocks sorted and packed");
            return r;
        }
    }
    return ShipBase(group, modified, out, reason);
}

}  // namespace ostv::mkpatch
