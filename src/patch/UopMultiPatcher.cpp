/*
 * Converts multi data between a UOP container and the multi.idx/multi.mul pair, and rebuilds a
 * container from a MUL base and a patch. A job first collects a new content or a removal for each
 * multi id into an ordered map, base first and patch after, so a patched id wins. Only then does
 * ContainerEdit apply the changes to an in-memory copy of the container, appending grown data and
 * new table blocks at the end, and write it whole through AtomicFile. Every conversion goes
 * through Items, which parses the container's multi layout; ids absent from the container become
 * kNoData in a MUL index. Reading a container as MUL also fingerprints each multi and every
 * non-multi entry.
 */
#include "patch/UopMultiPatcher.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>

#include "patch/Damaged.h"
#include "patch/FormatFunctions.h"
#include "patch/IndexedPatcher.h"
#include "patch/LittleEndian.h"
#include "patch/MappedFile.h"
#include "patch/UopContainer.h"
#include "platform/AtomicFile.h"
#include "platform/Files.h"

namespace ostv {

namespace {

// One multi.idx entry: offset at 0, length at 4; the other four bytes are written as zero here.
constexpr std::size_t kIndexEntry = 12;
// One patch record: offset field at 0, which is only compared with kNoData, length at 4 and multi
// id at 12.
constexpr std::size_t kPatchRecord = 16;
// The fixed part of an item; each item is followed by its extra count times 4 bytes.
constexpr std::size_t kItemSize = 14;  // item, x, y, z, flags, extra count
constexpr std::uint16_t kHidden = 1;   // the container's flags of an item not drawn

std::uint16_t Get16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void Put16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

// The items of a multi in the container: each with its place in `content`.
struct Item {
    const unsigned char* at;  // item id, x, y, z: 8 bytes as in multi.mul
    std::uint16_t flags;
    std::uint32_t extras;
};

// Reads the multi header (id at 0, item count at 4) and walks the items, throwing on any item or
// extra block that runs past the end. pos never exceeds the size, so the subtractions cannot wrap.
// Example: count 1 with 3 extras needs 8 + 14 + 12 = 34 bytes.
std::vector<Item> Items(std::span<const unsigned char> content, const std::string& name)
{
    if (content.size() < 8)
        throw DamagedFile(name, "a multi is shorter than its header");
    const std::uint32_t count = Get32(content.data() + 4);
    std::vector<Item> items;
    std::size_t pos = 8;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (content.size() - pos < kItemSize)
            throw DamagedFile(name, "multi " + std::to_string(Get32(content.data())) + " ends inside an item");
        const unsigned char* p = content.data() + pos;
        Item item{p, Get16(p + 8), Get32(p + 10)};
        pos += kItemSize;
        // Dividing the room by 4, instead of multiplying extras by 4, keeps a huge count from
        // overflowing.
        if (item.extras > (content.size() - pos) / 4)
            throw DamagedFile(name, "multi " + std::to_string(Get32(content.data())) + " ends inside an item");
        pos += std::size_t{item.extras} * 4;
        items.push_back(item);
    }
    return items;
}

// Whether the MUL data say what the container's multi says, as far as multi.mul can.
bool SameAsMul(std::span<const unsigned char> content, std::span<const unsigned char> mul)
{
    // A multi that Items rejects cannot match, so the error only turns into false. The comparison
    // covers the count, the 8 bytes of each item and whether it is hidden. Extras are not
    // compared, and flag values other than kHidden all count as shown, as MUL holds no more.
    std::vector<Item> items;
    try {
        items = Items(content, {});
    } catch (const Error&) {
        return false;
    }
    if (mul.size() != items.size() * kMulMultiRecord)
        return false;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const unsigned char* r = mul.data() + i * kMulMultiRecord;
        // Flags kHidden must meet a zero in the record's 32-bit field at 8, and any other flags a
        // nonzero one.
        if (std::memcmp(items[i].at, r, 8) != 0 || (items[i].flags != kHidden) != (Get32(r + 8) != 0))
            return false;
    }
    return true;
}

// The multi ids a MUL index holds, by the hash of their names.
const std::unordered_map<std::uint64_t, std::uint32_t>& MultiIds()
{
    // Built once on first call and never freed, so the returned reference stays valid for the rest
    // of the program.
    static const auto* ids = [] {
        auto* m = new std::unordered_map<std::uint64_t, std::uint32_t>;
        for (std::uint32_t id = 0; id < kMultiFormat.entryCount; ++id)
            m->emplace(uop::NameHash(uop::MultiName(id)), id);
        return m;
    }();
    return *ids;
}

// A container in memory, changed entry by entry, then written whole.
class ContainerEdit {
public:
    // bytes_ is declared before source_ and table_, so it is filled first and the table is read
    // from the moved bytes; that member order must stay. Every slot whose first 8 bytes are zero
    // counts as free.
    ContainerEdit(std::vector<unsigned char> bytes, const std::string& name)
        : bytes_(std::move(bytes)), source_(bytes_, name), table_(uop::ReadTable(source_))
    {
        for (const uop::TableBlock& b : table_.blocks)
            for (std::uint32_t k = 0; k < table_.capacity; ++k) {
                const std::uint64_t slot = b.offset + uop::kBlockHeaderSize + std::uint64_t{k} * uop::kEntrySize;
                if (uop::Get64(bytes_.data() + slot) == 0)
                    free_.push_back(slot);
            }
        std::reverse(free_.begin(), free_.end());  // taken from the back: first free slot first
    }

    // The container as it was: only until the first change, which may move the bytes.
    uop::Source& Source() { return source_; }
    const uop::Table& Table() const { return table_; }

    // Clears only the table slot; the entry's data stay in the file, unreferenced. A hash that is
    // absent or already removed is ignored. The freed slot is remembered so that a later Replace
    // of the same hash reuses it.
    void Remove(std::uint64_t hash)
    {
        const uop::Entry* e = table_.Find(hash);
        if (!e || removed_.count(hash))
            return;
        std::memset(bytes_.data() + e->slot, 0, uop::kEntrySize);
        removed_.emplace(hash, e->slot);
    }

    // An existing entry keeps its slot, and keeps its place when the packed data fit; otherwise
    // its header and the data are appended. A new or removed hash gets an entry at the end of the
    // file with no header copied. In every case the slot is re-encoded, marked kZlib, with the
    // packed size, the unpacked size and the Adler-32 of the packed bytes.
    void Replace(std::uint64_t hash, std::span<const unsigned char> content)
    {
        const std::vector<unsigned char> packed = uop::Pack(content);
        uop::Entry e;
        const uop::Entry* old = table_.Find(hash);
        const auto gone = removed_.find(hash);
        if (old && gone == removed_.end()) {
            e = *old;
            if (std::uint64_t{packed.size()} > old->stored) {
                // Where the old data do not hold the new ones: after the end, behind the same header.
                const std::vector<unsigned char> header(bytes_.begin() + static_cast<std::ptrdiff_t>(old->offset),
                                                        bytes_.begin() + static_cast<std::ptrdiff_t>(old->DataStart()));
                e.offset = bytes_.size();
                bytes_.insert(bytes_.end(), header.begin(), header.end());
                bytes_.insert(bytes_.end(), packed.begin(), packed.end());
            } else {
                // Fitting data overwrite the old ones in place; old bytes past the new stored
                // length stay but are no longer covered by the entry.
                std::copy(packed.begin(), packed.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(old->DataStart()));
            }
        } else {
            // The slot is taken before the offset is read because FreeSlot may append a table
            // block, and the data must go after it.
            e.slot = gone != removed_.end() ? gone->second : FreeSlot();
            if (gone != removed_.end())
                removed_.erase(gone);
            e.hash = hash;
            e.offset = bytes_.size();
            bytes_.insert(bytes_.end(), packed.begin(), packed.end());
        }
        e.stored = static_cast<std::uint32_t>(packed.size());
        e.size = static_cast<std::uint32_t>(content.size());
        e.adler = uop::Adler32(packed);
        e.compression = uop::kZlib;
        uop::EncodeEntry(e, bytes_.data() + e.slot);
    }

    // The counts of used slots, where the file kept them right, follow the changes.
    std::vector<unsigned char> Finish()
    {
        // Counts the nonzero slots of the original blocks and then of the added ones; one index i
        // runs over both lists.
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < blocks_.size() + table_.blocks.size(); ++i) {
            const std::uint64_t offset = i < table_.blocks.size() ? table_.blocks[i].offset : blocks_[i - table_.blocks.size()];
            std::uint32_t used = 0;
            for (std::uint32_t k = 0; k < table_.capacity; ++k)
                used += uop::Get64(bytes_.data() + offset + uop::kBlockHeaderSize + std::uint64_t{k} * uop::kEntrySize) != 0;
            // An original block's count is rewritten only if the file's own count matched its used
            // slots; added blocks always get theirs. Likewise, the file count at 24 in the header
            // is rewritten only when it matched the table's entries.
            const bool kept = i >= table_.blocks.size() || table_.blocks[i].count == table_.blocks[i].used;
            if (kept)
                Put32(bytes_.data() + offset, used);
            total += used;
        }
        if (table_.fileCount == table_.entries.size())
            Put32(bytes_.data() + 24, static_cast<std::uint32_t>(total));
        // The bytes are moved out, so the edit must not be used after Finish.
        return std::move(bytes_);
    }

private:
    std::uint64_t FreeSlot()
    {
        if (free_.empty())
            AddBlock();
        const std::uint64_t slot = free_.back();
        free_.pop_back();
        return slot;
    }

    // A new table block after the end, linked from the last one (or from the header).
    void AddBlock()
    {
        // With zero capacity a new block would add no slot, and FreeSlot would then take from an
        // empty list.
        if (table_.capacity == 0)
            throw DamagedFile(source_.Name(), "its table blocks hold no entries, so no multi can be added");
        const std::uint64_t offset = bytes_.size();
        bytes_.resize(bytes_.size() + static_cast<std::size_t>(table_.BlockSize()), 0);
        // Follows the chain of next-block offsets, at 12 in the header and at 4 in each block, to
        // the last link. That link's zero is then overwritten with the new block's offset. The
        // appended block is all zeros, so its count is 0 and it ends the chain.
        std::uint64_t link = 12;  // the header's first block
        for (std::uint64_t b = uop::Get64(bytes_.data() + 12); b != 0; b = uop::Get64(bytes_.data() + b + 4))
            link = b + 4;
        uop::Put64(bytes_.data() + link, offset);
        blocks_.push_back(offset);
        // Pushed from the last slot down, so the block's first slot is taken first.
        for (std::uint32_t k = table_.capacity; k-- > 0;)
            free_.push_back(offset + uop::kBlockHeaderSize + std::uint64_t{k} * uop::kEntrySize);
    }

    std::vector<unsigned char> bytes_;
    uop::MemorySource source_;
    uop::Table table_;
    std::vector<std::uint64_t> free_;    // empty slots, the next to take at the back
    std::vector<std::uint64_t> blocks_;  // table blocks added
    std::unordered_map<std::uint64_t, std::uint64_t> removed_;  // hash -> its slot, now empty
};

std::vector<unsigned char> ReadAll(const std::string& path)
{
    const MappedFile file(path);
    return {file.Data(), file.Data() + file.Size()};
}

// What a job changes: per multi id its new content, or none to remove it.
using Changes = std::map<std::uint32_t, std::optional<std::vector<unsigned char>>>;

// Compares the MUL pair with the container id by id. It runs before any edit, while edit.Source()
// still reads the original bytes. An empty index entry removes the multi only if the container has
// one. A MUL entry that matches the container's multi is left out, which keeps the container's
// extras and flags.
void BaseChanges(const MultiContainerJob& job, ContainerEdit& edit, Changes& changes)
{
    const MappedFile index(job.baseIndex);
    const MappedFile data(job.baseData);
    const std::size_t indexSize = std::size_t{kMultiFormat.entryCount} * kIndexEntry;
    if (index.Size() < indexSize)
        throw DamagedFile(index.FormedPath(), "the index is shorter than " + std::to_string(indexSize) + " bytes");
    for (std::uint32_t id = 0; id < kMultiFormat.entryCount; ++id) {
        const unsigned char* p = index.Data() + std::size_t{id} * kIndexEntry;
        const uop::Entry* e = edit.Table().Find(uop::NameHash(uop::MultiName(id)));
        if (Get32(p) == kNoData) {
            if (e)
                changes[id] = std::nullopt;
            continue;
        }
        const std::uint32_t offset = Get32(p);
        const std::uint32_t length = Get32(p + 4);
        // A zero length is accepted whatever its offset, and the span then starts at the beginning
        // of the data so no pointer past the file is formed. The check subtracts instead of adding
        // so it cannot wrap.
        if (length != 0 && (offset > data.Size() || length > data.Size() - offset))
            throw DamagedFile(index.FormedPath(), "entry " + std::to_string(id) + " points outside " + data.FormedPath());
        const std::span<const unsigned char> mul(data.Data() + (length ? offset : 0), length);
        if (e && SameAsMul(uop::Unpack(edit.Source(), *e), mul))
            continue;  // the container's own, with what multi.mul cannot say
        changes[id] = MultiFromMul(id, mul, data.FormedPath());
    }
}

// Records are read in order, and their data lie back to back in the data file: used advances by
// each length. Because this runs after BaseChanges, a patched id overrides the base's decision.
// Example: lengths 24 and 36 read bytes 0 to 23 and 24 to 59.
void PatchChanges(const MultiContainerJob& job, Changes& changes)
{
    const MappedFile records(job.patchIndex);
    const MappedFile data(job.patchData);
    if (records.Size() % kPatchRecord != 0)
        throw DamagedFile(records.FormedPath(), "its size is not a multiple of 16 bytes");
    std::size_t used = 0;
    std::optional<std::uint32_t> previous;
    for (std::size_t r = 0; r < records.Size() / kPatchRecord; ++r) {
        const unsigned char* p = records.Data() + r * kPatchRecord;
        const std::uint32_t id = Get32(p + 12);
        // As on multi.idx: in ascending order and in range, up to the first that is not.
        if (id >= kMultiFormat.entryCount || (previous && id <= *previous))
            break;
        previous = id;
        if (Get32(p) == kNoData) {
            changes[id] = std::nullopt;
            continue;
        }
        const std::uint32_t length = Get32(p + 4);
        // used never exceeds the data size, so the subtraction cannot wrap.
        if (length > data.Size() - used)
            throw DamagedFile(data.FormedPath(), "the data of entry " + std::to_string(id) + " are cut short");
        changes[id] = MultiFromMul(id, {data.Data() + used, length}, data.FormedPath());
        used += length;
    }
}

}  // namespace

// Builds the container layout from whole MUL records: a header of id and count, then for each
// record its first 8 bytes, flags kHidden when the record's field at 8 is zero (else 0), and no
// extras. Example: 2 records give 8 + 2 * 14 = 36 bytes.
std::vector<unsigned char> MultiFromMul(std::uint32_t id, std::span<const unsigned char> mul, const std::string& name)
{
    if (mul.size() % kMulMultiRecord != 0)
        throw DamagedFile(name, "the data of multi " + std::to_string(id) + " are not whole records of " +
                                    std::to_string(kMulMultiRecord) + " bytes");
    const std::size_t count = mul.size() / kMulMultiRecord;
    std::vector<unsigned char> out(8 + count * kItemSize);
    Put32(out.data(), id);
    Put32(out.data() + 4, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* r = mul.data() + i * kMulMultiRecord;
        unsigned char* item = out.data() + 8 + i * kItemSize;
        std::memcpy(item, r, 8);
        Put16(item + 8, Get32(r + 8) == 0 ? kHidden : 0);
        Put32(item + 10, 0);
    }
    return out;
}

// Returns nothing when an item has extras or flags other than 0 and kHidden, as multi.mul would
// lose them; otherwise the lossy conversion is exact.
std::optional<std::vector<unsigned char>> MulFromMulti(std::span<const unsigned char> content, const std::string& name)
{
    const std::vector<Item> items = Items(content, name);
    for (const Item& item : items)
        if (item.extras != 0 || (item.flags != 0 && item.flags != kHidden))
            return std::nullopt;
    return MulFromMultiLossy(content, name);
}

// Drops extras and writes 0 for kHidden and 1 for any other flag value in the field at 8; the rest
// of each record stays zero.
std::vector<unsigned char> MulFromMultiLossy(std::span<const unsigned char> content, const std::string& name)
{
    const std::vector<Item> items = Items(content, name);
    std::vector<unsigned char> out(items.size() * kMulMultiRecord, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        unsigned char* r = out.data() + i * kMulMultiRecord;
        std::memcpy(r, items[i].at, 8);
        Put32(r + 8, items[i].flags == kHidden ? 0 : 1);
    }
    return out;
}

void PatchMultiContainer(const MultiContainerJob& job, const Progress& progress,
                         const std::function<void()>& beforeReplacing)
{
    // The whole source is copied into memory, and the output is opened before any change is
    // computed.
    ContainerEdit edit(ReadAll(job.source), job.source);
    AtomicFile out(job.output);
    Changes changes;
    if (!job.baseIndex.empty())
        BaseChanges(job, edit, changes);
    if (!job.patchIndex.empty())
        PatchChanges(job, changes);

    Gauge& gauge = progress.gauge;
    // One gauge step per changed id, and at least one, so an empty job still has a range.
    gauge.SetRange(0, std::max<int>(1, static_cast<int>(changes.size())), 0);
    for (const auto& [id, content] : changes) {
        const std::uint64_t hash = uop::NameHash(uop::MultiName(id));
        if (content)
            edit.Replace(hash, *content);
        else
            edit.Remove(hash);
        gauge.Advance();
    }
    gauge.SetPosition(gauge.Maximum());
    // Finish runs after all changes; the container is written in one piece and committed only
    // after beforeReplacing.
    const std::vector<unsigned char> bytes = edit.Finish();
    out.Write(bytes.data(), bytes.size());
    if (beforeReplacing)
        beforeReplacing();
    out.Commit();
}

void WriteMultiFromContainer(const std::string& sourcePath, const std::string& indexOutput,
                             const std::string& dataOutput, const std::function<void()>& beforeReplacing)
{
    uop::FileSource source(sourcePath);
    const uop::Table table = uop::ReadTable(source);
    AtomicFile index(indexOutput);
    AtomicFile data(dataOutput);
    std::vector<unsigned char> entries(std::size_t{kMultiFormat.entryCount} * kIndexEntry);
    std::uint64_t at = 0;
    for (std::uint32_t id = 0; id < kMultiFormat.entryCount; ++id) {
        unsigned char* p = entries.data() + std::size_t{id} * kIndexEntry;
        const uop::Entry* e = table.Find(uop::NameHash(uop::MultiName(id)));
        if (!e) {
            Put32(p, kNoData);
            continue;
        }
        const std::vector<unsigned char> mul = MulFromMultiLossy(uop::Unpack(source, *e), source.Name());
        // Offsets must stay below kNoData, or an entry would read as empty or overflow its 32
        // bits.
        if (at + mul.size() >= kNoData)
            throw DamagedFile(source.Name(), "its multis do not fit a multi.mul");
        Put32(p, static_cast<std::uint32_t>(at));
        Put32(p + 4, static_cast<std::uint32_t>(mul.size()));
        data.Write(mul.data(), mul.size());
        at += mul.size();
    }
    index.Write(entries.data(), entries.size());
    if (beforeReplacing)
        beforeReplacing();
    // The data file is committed before the index that points into it.
    data.Commit();
    index.Commit();
}

void MergeMultiContainer(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing)
{
    const FileStep& data = plan.steps.at(0);
    const FileStep& index = plan.steps.at(1);
    Report(progress, plan.format->startMessage);
    // Fields in order: source, base index, base data, patch index, patch data, output. The saved
    // container with no base is the default. A container source replaces it, and a MUL pair is
    // laid over it only when the set has an index source.
    MultiContainerJob job{plan.savedContainer, {}, {}, index.patch, data.patch, data.output};
    // The set's base: a container is the source itself, a MUL pair is laid over the saved one.
    if (uop::IsContainer(data.source))
        job.source = data.source;
    else if (!index.source.empty())
        job.baseIndex = index.source, job.baseData = data.source;
    PatchMultiContainer(job, progress, beforeReplacing);
}

void WriteMultiContainerBase(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing)
{
    const FileStep& data = plan.steps.at(0);
    const FileStep& index = plan.steps.at(1);
    // Rebuilds the saved container with the set's MUL pair as base and no patch.
    PatchMultiContainer({plan.savedContainer, index.source, data.source, {}, {}, data.output}, progress, beforeReplacing);
}

void WriteMulMultiFromContainer(const GroupPlan& plan, const Progress&, const std::function<void()>& beforeReplacing)
{
    const FileStep& data = plan.steps.at(0);
    const FileStep& index = plan.steps.at(1);
    WriteMultiFromContainer(data.source, index.output, data.output, beforeReplacing);
}

void ReadMultiContainerAsMul(const std::string& container, const std::vector<std::string>& mulFiles, MulReading& reading)
{
    uop::FileSource source(container);
    const uop::Table table = uop::ReadTable(source);
    // mulFiles: the index, then the data, as the patch set pairs them.
    AtomicFile index(mulFiles.at(0));
    AtomicFile data(mulFiles.at(1));
    const std::uint32_t count = kMultiFormat.entryCount;
    // Ids absent from the container keep print 0 and count as expressible.
    reading.entryPrints.assign(count, 0);
    reading.expressible.assign(count, true);
    std::vector<unsigned char> entries(std::size_t{count} * kIndexEntry);
    std::uint64_t at = 0;
    for (std::uint32_t id = 0; id < count; ++id) {
        unsigned char* p = entries.data() + std::size_t{id} * kIndexEntry;
        const uop::Entry* e = table.Find(uop::NameHash(uop::MultiName(id)));
        if (!e) {
            Put32(p, kNoData);
            continue;
        }
        const std::vector<unsigned char> content = uop::Unpack(source, *e);
        uop::Print print;
        print.Add(content);
        reading.entryPrints[id] = print.Value();
        // A multi that MUL cannot hold exactly is still written, lossily, and flagged as not
        // expressible.
        const auto exact = MulFromMulti(content, source.Name());
        reading.expressible[id] = exact.has_value();
        const std::vector<unsigned char> mul = exact ? *exact : MulFromMultiLossy(content, source.Name());
        Put32(p, static_cast<std::uint32_t>(at));
        Put32(p + 4, static_cast<std::uint32_t>(mul.size()));
        data.Write(mul.data(), mul.size());
        at += mul.size();
    }
    index.Write(entries.data(), entries.size());
    uop::Print rest;
    // Every entry whose hash is not a multi name is fingerprinted by hash and content, in table
    // order.
    for (const uop::Entry& e : table.entries)
        if (!MultiIds().count(e.hash)) {
            rest.Add(e.hash);
            rest.Add(uop::Unpack(source, e));
        }
    reading.restPrint = rest.Value();
    data.Commit();
    index.Commit();
}

}  // namespace ostv
