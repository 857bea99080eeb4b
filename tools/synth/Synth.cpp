/*
 * Writes synthetic client files and patch sets in which every byte follows from a seed. Each
 * public writer starts its own Random from the seed XORed with a constant of its own, so a file's
 * bytes do not depend on which other files were written before it. Writer wraps buffered stdio and
 * turns every failure into an exception. Spread and SortedPicks decide which entries get data, and
 * WriteIndexed and WriteIndexedPatch lay the index and data out from that. WriteClient and
 * WritePatchSet put the writers together into a whole directory.
 */
#include "Synth.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace ostv::synth {

namespace {

// Stored as the offset of an index entry that has no data.
constexpr std::uint32_t kNoData = 0xFFFFFFFFu;

// Stores v low byte first, so 0x01020304 becomes the bytes 04 03 02 01.
void Put32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Owns the FILE with a 1 MiB buffer. Call Close to learn whether the buffered bytes reached the
// disk; the destructor closes without reporting anything.
class Writer {
public:
    explicit Writer(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb"))
    {
        if (!file_)
            throw std::runtime_error("cannot create " + path);
        std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
    }
    ~Writer()
    {
        if (file_)
            std::fclose(file_);
    }
    void Write(const void* data, std::size_t size)
    {
        if (size && std::fwrite(data, 1, size, file_) != size)
            throw std::runtime_error("cannot write " + path_);
    }
    void Write32(std::uint32_t v)
    {
        unsigned char b[4];
        Put32(b, v);
        Write(b, 4);
    }
    // Reuses chunk_ so memory stays at 1 MiB whatever the size. Every chunk but the last is a
    // multiple of 8 bytes, so the bytes match what one Fill of the whole size would give.
    void Random(ostv::synth::Random& rng, std::uint64_t size)
    {
        while (size) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, 1 << 20));
            if (chunk_.size() < n)
                chunk_.resize(n);
            rng.Fill(chunk_.data(), n);
            Write(chunk_.data(), n);
            size -= n;
        }
    }
    void Close()
    {
        // file_ is cleared before the throw so the destructor does not close the stream a second
        // time.
        const bool ok = std::fclose(file_) == 0;
        file_ = nullptr;
        if (!ok)
            throw std::runtime_error("cannot write " + path_);
    }

private:
    std::string path_;
    std::FILE* file_;
    std::vector<unsigned char> chunk_;
};

// `total` units spread over `slots`, about `filled` of every 1000 slots getting some; the
// counts add up to `total` exactly.
std::vector<std::uint32_t> Spread(Random& rng, std::uint64_t total, std::uint32_t slots, std::uint32_t filled)
{
    std::vector<std::uint32_t> counts(slots);
    // expected is the number of slots that should get units, at least 1, and mean is the units
    // each of them gets on average. For example, total 1000, slots 100 and filled 200 give
    // expected 20 and mean 50, so each chosen slot first gets 1 to 100.
    const std::uint64_t expected = std::max<std::uint64_t>(1, std::uint64_t{slots} * filled / 1000);
    const std::uint32_t mean = static_cast<std::uint32_t>(std::max<std::uint64_t>(1, total / expected));
    std::uint64_t sum = 0;
    for (auto& c : counts)
        if (rng.Below(1000) < filled) {
            c = 1 + rng.Below(2 * mean);
            sum += c;
        }
    // Tops up to total. It adds to slots that already hold units, or to an empty slot with the
    // same filled-in-1000 chance, and never adds more than what is still missing.
    while (sum < total) {
        auto& c = counts[rng.Below(slots)];
        if (c || rng.Below(1000) < filled) {
            const std::uint64_t add = std::min<std::uint64_t>(total - sum, 1 + rng.Below(mean));
            c += static_cast<std::uint32_t>(add);
            sum += add;
        }
    }
    // Trims the first pass back down. take never exceeds the slot's count, so no count wraps below
    // zero, and the sum ends at total exactly.
    while (sum > total) {
        auto& c = counts[rng.Below(slots)];
        const std::uint64_t take = std::min<std::uint64_t>({sum - total, c, 1 + rng.Below(mean)});
        c -= static_cast<std::uint32_t>(take);
        sum -= take;
    }
    return counts;
}

// Indexed data of `unit`-byte items: the data file in entry order, the index pointing into it.
void WriteIndexed(const std::string& dataPath, const std::string& indexPath, Random& rng, std::uint64_t dataSize,
                  std::uint32_t entries, std::uint32_t unit, std::uint32_t filled)
{
    // For statics, 21971754 bytes of 7-byte items give 3138822 items spread over 393216 blocks.
    if (dataSize % unit != 0)
        throw std::runtime_error("data size is not a multiple of the item size");
    const auto counts = Spread(rng, dataSize / unit, entries, filled);
    std::vector<unsigned char> index(std::size_t{entries} * 12);
    std::uint64_t offset = 0;
    // Entries are 12 bytes: offset (kNoData when empty), length, and a value 0 to 3 that is
    // nonzero only for filled entries. Offsets run on in entry order, so the last filled entry
    // ends at the end of the data. The offset is cut to 32 bits.
    for (std::uint32_t e = 0; e < entries; ++e) {
        unsigned char* p = index.data() + std::size_t{e} * 12;
        const std::uint64_t length = std::uint64_t{counts[e]} * unit;
        Put32(p, length ? static_cast<std::uint32_t>(offset) : kNoData);
        Put32(p + 4, static_cast<std::uint32_t>(length));
        Put32(p + 8, length ? rng.Below(4) : 0);
        offset += length;
    }
    // The random draws go to the counts and the index first and to the data afterwards; changing
    // this order changes every generated file.
    Writer data(dataPath);
    data.Random(rng, dataSize);
    data.Close();
    Writer idx(indexPath);
    idx.Write(index.data(), index.size());
    idx.Close();
}

// `records` distinct numbers below `limit`, ascending.
std::vector<std::uint32_t> SortedPicks(Random& rng, std::uint32_t records, std::uint32_t limit)
{
    // Never more picks than numbers below limit.
    records = std::min(records, limit);
    std::vector<std::uint32_t> picks;
    picks.reserve(records);
    // Selection sampling keeps them sorted without a set.
    std::uint32_t needed = records;
    for (std::uint32_t i = 0; i < limit && needed; ++i)
        if (rng.Next() % (limit - i) < needed) {
            picks.push_back(i);
            --needed;
        }
    return picks;
}

// Writes 16-byte index records in ascending entry order: offset, length, a value 0 to 3, then the
// entry number at +12. The data holds only the bytes of records that carry data.
void WriteIndexedPatch(const std::string& dataPath, const std::string& indexPath, Random& rng, std::uint32_t records,
                       std::uint32_t entries, std::uint32_t unit, std::uint32_t maxUnits)
{
    Writer data(dataPath);
    Writer idx(indexPath);
    std::uint32_t offset = 0;
    std::vector<unsigned char> bytes;
    for (std::uint32_t e : SortedPicks(rng, records, entries)) {
        unsigned char r[16];
        // About one record in ten has kNoData and length 0 and adds no data bytes.
        if (rng.Below(10) == 0) {
            Put32(r, kNoData);
            Put32(r + 4, 0);
            Put32(r + 8, 0);
        } else {
            // Between 1 and maxUnits whole items.
            const std::uint32_t length = (1 + rng.Below(maxUnits)) * unit;
            Put32(r, offset);
            Put32(r + 4, length);
            Put32(r + 8, rng.Below(4));
            bytes.resize(length);
            rng.Fill(bytes.data(), length);
            data.Write(bytes.data(), length);
            offset += length;
        }
        Put32(r + 12, e);
        idx.Write(r, 16);
    }
    data.Close();
    idx.Close();
}

void Shuffle(Random& rng, std::vector<std::uint32_t>& v)
{
    // Fisher-Yates: each position from the end swaps with a position drawn from those not yet
    // fixed.
    for (std::size_t i = v.size(); i > 1; --i)
        std::swap(v[i - 1], v[rng.Next() % i]);
}

std::string Join(const std::string& dir, const std::string& name) { return (fs::path(dir) / name).string(); }

}  // namespace

void Random::Fill(void* data, std::size_t size)
{
    auto* p = static_cast<unsigned char*>(data);
    // Each Next gives 8 bytes, copied in the machine's byte order. A tail of 1 to 7 bytes takes
    // the first bytes of one more value, and the rest of it is dropped.
    while (size >= 8) {
        const std::uint64_t v = Next();
        std::memcpy(p, &v, 8);
        p += 8;
        size -= 8;
    }
    if (size) {
        const std::uint64_t v = Next();
        std::memcpy(p, &v, size);
    }
}

VerdataKey VerdataKeyOf(std::uint32_t k)
{
    // File ids of the client's verdata-patched files, and block ids spread over each.
    static constexpr std::uint32_t kFileIds[] = {4, 6, 8, 12, 14, 16, 30, 32};
    // k picks the file id by k % 8 and a block id of (k / 8) * 3 + k % 3. For example, k = 9 gives
    // file 6 and block 3, and k = 0 gives file 4 and block 0. From the file id and the block id
    // one can get back k % 8, k / 8 and so k, which keeps the keys distinct.
    return {kFileIds[k % 8], (k / 8) * 3 + k % 3};
}

void WriteStatics(const std::string& dataPath, const std::string& indexPath, std::uint64_t seed, std::uint64_t dataSize)
{
    Random rng(seed ^ 0x5747);
    // Items of 7 bytes, about 700 of every 1000 blocks filled.
    WriteIndexed(dataPath, indexPath, rng, dataSize, kStaticsBlocks, 7, 700);
}

void WriteMap(const std::string& path, std::uint64_t seed, std::uint64_t size)
{
    Random rng(seed ^ 0x3A9);
    Writer w(path);
    w.Random(rng, size);
    w.Close();
}

void WriteMulti(const std::string& dataPath, const std::string& indexPath, std::uint64_t seed, std::uint64_t dataSize,
                std::uint32_t recordSize)
{
    Random rng(seed ^ 0x317);
    // 12-byte records fill about 150 of every 1000 entries; other sizes fill about 300.
    WriteIndexed(dataPath, indexPath, rng, dataSize, kMultiEntries, recordSize, recordSize == 12 ? 150 : 300);
}

void WriteVerdata(const std::string& path, std::uint64_t seed, std::uint32_t blocks, std::uint32_t maxLength)
{
    Random rng(seed ^ 0x7E4);
    std::vector<std::uint32_t> order(blocks);
    for (std::uint32_t k = 0; k < blocks; ++k)
        order[k] = k;
    Shuffle(rng, order);
    std::vector<std::uint32_t> lengths(blocks);
    // A count, then 20-byte entries: file id, block id, offset, length and a value below 0x10000.
    // With 4000 blocks the table takes 80004 bytes, so the data of the first entry starts at
    // 80004.
    std::vector<unsigned char> table(4 + std::size_t{blocks} * 20);
    Put32(table.data(), blocks);
    std::uint64_t offset = table.size();
    // All lengths are drawn before any data because the table, which holds them, comes first in
    // the file. The data then follows in table order.
    for (std::uint32_t i = 0; i < blocks; ++i) {
        const VerdataKey key = VerdataKeyOf(order[i]);
        lengths[i] = 1 + rng.Below(maxLength);
        unsigned char* p = table.data() + 4 + std::size_t{i} * 20;
        Put32(p, key.fileId);
        Put32(p + 4, key.blockId);
        Put32(p + 8, static_cast<std::uint32_t>(offset));
        Put32(p + 12, lengths[i]);
        Put32(p + 16, rng.Below(0x10000));
        offset += lengths[i];
    }
    Writer w(path);
    w.Write(table.data(), table.size());
    for (std::uint32_t length : lengths)
        w.Random(rng, length);
    w.Close();
}

void WriteClient(const std::string& dir, std::uint64_t seed, const ClientShape& shape)
{
    fs::create_directories(dir);
    WriteStatics(Join(dir, "statics0.mul"), Join(dir, "staidx0.mul"), seed);
    WriteMap(Join(dir, "map0.mul"), seed, shape.mapSize);
    WriteMulti(Join(dir, "multi.mul"), Join(dir, "multi.idx"), seed, shape.multiSize, shape.multiRecord);
    WriteVerdata(Join(dir, "verdata.mul"), seed);
    if (!shape.uop)
        return;
    // The containers hold the same bytes; the MUL files of the map and the multis go.
    WriteMapUop(Join(dir, "map0LegacyMUL.uop"), Join(dir, "map0.mul"));
    WriteMultiUop(Join(dir, "MultiCollection.uop"), Join(dir, "multi.idx"), Join(dir, "multi.mul"), seed);
    WriteUop(Join(dir, "MainMisc.uop"), {{"build/mainmisc/00000000.bin", {'m', 'i', 's', 'c'}, true}}, 10);
    for (const char* gone : {"map0.mul", "multi.mul", "multi.idx"})
        fs::remove(Join(dir, gone));
}

void WriteStaticsPatch(const std::string& dataPath, const std::string& indexPath, std::uint64_t seed,
                       std::uint32_t records)
{
    Random rng(seed ^ 0x5747A);
    WriteIndexedPatch(dataPath, indexPath, rng, records, kStaticsBlocks, 7, 40);
}

void WriteMapPatch(const std::string& path, std::uint64_t seed, std::uint32_t records)
{
    Random rng(seed ^ 0x3A9A);
    Writer w(path);
    unsigned char r[200];
    // Each 200-byte record is a block number followed by 196 random bytes, in ascending block
    // order.
    for (std::uint32_t b : SortedPicks(rng, records, kStaticsBlocks)) {
        Put32(r, b);
        rng.Fill(r + 4, 196);
        w.Write(r, sizeof r);
    }
    w.Close();
}

void WriteMultiPatch(const std::string& dataPath, const std::string& indexPath, std::uint64_t seed,
                     std::uint32_t records, std::uint32_t recordSize)
{
    Random rng(seed ^ 0x317A);
    WriteIndexedPatch(dataPath, indexPath, rng, records, kMultiEntries, recordSize, 300);
}

void WriteVerdataPatch(const std::string& path, std::uint64_t seed, const PatchSetOptions& o)
{
    Random rng(seed ^ 0x7E4A);
    std::vector<std::uint32_t> keys;
    // Keys to replace are drawn independently and may repeat. The loop is skipped when
    // verdataBlocks is 0, so Below is never called with 0.
    for (std::uint32_t i = 0; i < o.verdataReplaced && o.verdataBlocks; ++i)
        keys.push_back(rng.Below(o.verdataBlocks));
    Shuffle(rng, keys);
    std::vector<std::uint32_t> added(o.verdataAdded);
    // New keys follow the client's keys, from verdataBlocks upwards, and are placed after the
    // replaced ones.
    for (std::uint32_t i = 0; i < o.verdataAdded; ++i)
        added[i] = o.verdataBlocks + i;
    Shuffle(rng, added);
    keys.insert(keys.end(), added.begin(), added.end());

    Writer w(path);
    std::vector<unsigned char> data;
    for (std::uint32_t k : keys) {
        const VerdataKey key = VerdataKeyOf(k);
        const std::uint32_t length = 1 + rng.Below(o.verdataMaxLength);
        unsigned char h[20];
        Put32(h, key.fileId);
        Put32(h + 4, key.blockId);
        // The offset field is 0; each record's data follows its 20-byte header directly.
        Put32(h + 8, 0);
        Put32(h + 12, length);
        Put32(h + 16, rng.Below(0x10000));
        w.Write(h, sizeof h);
        data.resize(length);
        rng.Fill(data.data(), length);
        w.Write(data.data(), length);
    }
    w.Close();
}

void WritePatchSet(const std::string& dir, const std::string& name, std::uint64_t seed, const PatchSetOptions& o)
{
    const std::string patches = Join(dir, "Patches");
    fs::create_directories(patches);
    const std::string prefix = Join(patches, name);
    {
        Writer ini(prefix + ".ini");
        // CRLF lines; the tag names every patch of the set in the PS keys.
        const std::string text = "[Custom]\r\nShardName=Synthetic " + name +
                                 "\r\nIP=127.0.0.1,2593\r\nVersion=1.0\r\n"
                                 "PatchStatics=1\r\nPatchMap=1\r\nPatchMulti=1\r\nPatchVerdata=1\r\n"
                                 "PSStatic=" + o.tag + "\r\nPSMap=" + o.tag + "\r\nPSMulti=" + o.tag +
                                 "\r\nPSVerdata=" + o.tag + "\r\n";
        ini.Write(text.data(), text.size());
        ini.Close();
    }
    WriteStaticsPatch(prefix + "_statics0.pch", prefix + "_staidx0.pch", seed, o.staticsRecords);
    WriteMapPatch(prefix + "_map0.pch", seed, o.mapRecords);
    WriteMultiPatch(prefix + "_Multi.pch", prefix + "_Multiidx.pch", seed, o.multiRecords, o.multiRecordSize);
    WriteVerdataPatch(prefix + "_Verdata.pch", seed, o);
}

}  // namespace ostv::synth
