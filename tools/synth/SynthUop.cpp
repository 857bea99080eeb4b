// UOP containers for the synthetic current install, written from the format notes
// (shared/formats/uop.md) without the program's own code.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <zlib.h>

#include "Synth.h"

namespace ostv::synth {

namespace {

constexpr std::uint32_t kMagic = 0x0050594D;
// The header is zero-padded to this offset, so the first table block always starts at byte 512.
constexpr std::uint64_t kFirstBlock = 0x200;
// One entry holds an 8-byte data offset, 4 zero bytes, stored and raw sizes of 4 bytes each, an
// 8-byte name hash, a 4-byte Adler-32 and a 2-byte packed flag, 34 bytes in all.
constexpr std::size_t kEntry = 34;
// WriteMapUop cuts the map into items of this many bytes (802816), and the last item holds the
// remainder.
constexpr std::uint64_t kChunk = 0xC4000;

// Appends the low-order bytes of v, as many as bytes asks, lowest first; Put(out, 0x1234, 2)
// appends 0x34 then 0x12.
void Put(std::vector<unsigned char>& out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

std::uint32_t Get32(const unsigned char* p)
{
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::vector<unsigned char> bytes(std::filesystem::file_size(path));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f || std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size())
        throw std::runtime_error("cannot read " + path);
    std::fclose(f);
    return bytes;
}

// Left rotate; k must be 1 to 31, and every caller passes 4 to 25.
std::uint32_t Rot(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

}  // namespace

std::uint64_t UopHash(std::string_view name)
{
    // lookup3.c, hashlittle2 with both initial values 0, byte by byte.
    const auto* k = reinterpret_cast<const unsigned char*>(name.data());
    std::size_t length = name.size();
    std::uint32_t a = 0xDEADBEEFu + static_cast<std::uint32_t>(length), b = a, c = a;
    // The test is strictly greater than 12, so the last 1 to 12 bytes always reach the switch and
    // the final mix.
    while (length > 12) {
        a += Get32(k);
        b += Get32(k + 4);
        c += Get32(k + 8);
        a -= c; a ^= Rot(c, 4);  c += b;
        b -= a; b ^= Rot(a, 6);  a += c;
        c -= b; c ^= Rot(b, 8);  b += a;
        a -= c; a ^= Rot(c, 16); c += b;
        b -= a; b ^= Rot(a, 19); a += c;
        c -= b; c ^= Rot(b, 4);  b += a;
        length -= 12;
        k += 12;
    }
    // Adds the tail bytes little-endian into a, b and c; cases fall through, so 5 bytes add k[4]
    // to b and k[0..3] to a.
    switch (length) {
    case 12: c += std::uint32_t{k[11]} << 24; [[fallthrough]];
    case 11: c += std::uint32_t{k[10]} << 16; [[fallthrough]];
    case 10: c += std::uint32_t{k[9]} << 8; [[fallthrough]];
    case 9: c += k[8]; [[fallthrough]];
    case 8: b += std::uint32_t{k[7]} << 24; [[fallthrough]];
    case 7: b += std::uint32_t{k[6]} << 16; [[fallthrough]];
    case 6: b += std::uint32_t{k[5]} << 8; [[fallthrough]];
    case 5: b += k[4]; [[fallthrough]];
    case 4: a += std::uint32_t{k[3]} << 24; [[fallthrough]];
    case 3: a += std::uint32_t{k[2]} << 16; [[fallthrough]];
    case 2: a += std::uint32_t{k[1]} << 8; [[fallthrough]];
    case 1: a += k[0]; break;
    // Reached only for an empty name, which skips the final mix.
    case 0: return std::uint64_t{b} << 32 | c;
    }
    c ^= b; c -= Rot(b, 14);
    a ^= c; a -= Rot(c, 11);
    b ^= a; b -= Rot(a, 25);
    c ^= b; c -= Rot(b, 16);
    a ^= c; a -= Rot(c, 4);
    b ^= a; b -= Rot(a, 14);
    c ^= b; c -= Rot(b, 24);
    return std::uint64_t{b} << 32 | c;
}

void WriteUop(const std::string& path, const std::vector<UopItem>& items, std::uint32_t capacity, std::uint32_t gapEvery)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot create " + path);
    auto write = [&](const std::vector<unsigned char>& bytes) {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
            throw std::runtime_error("cannot write " + path);
    };
    std::vector<unsigned char> header;
    Put(header, kMagic, 4);
    Put(header, 5, 4);
    Put(header, 0xFD23EC43u, 4);
    // An empty container records 0 as its first-block offset and is just the padded header.
    Put(header, items.empty() ? 0 : kFirstBlock, 8);
    Put(header, capacity, 4);
    Put(header, items.size(), 4);
    Put(header, 1, 4);
    Put(header, 1, 4);
    Put(header, 0, 4);
    header.resize(kFirstBlock, 0);
    write(header);

    std::uint64_t at = kFirstBlock;
    std::size_t next = 0;
    // Each pass writes one table block, then its data; the next block starts where that data ends.
    while (next < items.size()) {
        // This block's slots, some left empty, and what its entries store.
        std::vector<long> slotItem(capacity, -1);
        std::uint32_t used = 0;
        for (std::uint32_t k = 0; k < capacity && next < items.size(); ++k) {
            // With gapEvery 7 and capacity 100, slots 6, 13, ..., 97 stay empty, so a block holds
            // 86 items.
            if (gapEvery && k % gapEvery == gapEvery - 1)
                continue;
            slotItem[k] = static_cast<long>(next++);
            ++used;
        }
        // Data is prepared before the table because entries need stored sizes and the block needs
        // the next-block offset.
        std::vector<std::vector<unsigned char>> stored(capacity);
        for (std::uint32_t k = 0; k < capacity; ++k) {
            if (slotItem[k] < 0)
                continue;
            const UopItem& item = items[static_cast<std::size_t>(slotItem[k])];
            if (item.packed) {
                uLongf size = compressBound(static_cast<uLong>(item.content.size()));
                stored[k].resize(size);
                compress2(stored[k].data(), &size, item.content.data(), static_cast<uLong>(item.content.size()), 6);
                stored[k].resize(size);
            } else {
                stored[k] = item.content;
            }
        }
        // Count, next offset, then one entry per slot: capacity 100 gives 3412 bytes, so the first
        // block's data starts at 512 + 3412 = 3924.
        const std::uint64_t blockSize = 12 + std::uint64_t{capacity} * kEntry;
        std::uint64_t data = at + blockSize;
        std::vector<unsigned char> block;
        Put(block, used, 4);
        std::uint64_t end = data;
        for (const auto& s : stored)
            end += s.size();
        // The last block stores 0 here.
        Put(block, next < items.size() ? end : 0, 8);
        for (std::uint32_t k = 0; k < capacity; ++k) {
            if (slotItem[k] < 0) {
                block.resize(block.size() + kEntry, 0);
                continue;
            }
            const UopItem& item = items[static_cast<std::size_t>(slotItem[k])];
            Put(block, data, 8);
            Put(block, 0, 4);
            Put(block, stored[k].size(), 4);
            Put(block, item.content.size(), 4);
            Put(block, UopHash(item.name), 8);
            // Adler-32 covers the stored bytes, which are compressed when packed.
            Put(block, adler32(adler32(0, nullptr, 0), stored[k].data(), static_cast<uInt>(stored[k].size())), 4);
            Put(block, item.packed ? 1 : 0, 2);
            data += stored[k].size();
        }
        write(block);
        for (const auto& s : stored)
            write(s);
        at = end;
    }
    // Buffered writes can fail at close, so that result is checked too.
    if (std::fclose(f) != 0)
        throw std::runtime_error("cannot write " + path);
}

void WriteMapUop(const std::string& uopPath, const std::string& mulPath)
{
    const std::vector<unsigned char> map = ReadFile(mulPath);
    std::vector<UopItem> items;
    // A 2,000,000-byte map gives items 00000000 to 00000002, the last with 394368 bytes.
    for (std::uint64_t at = 0, i = 0; at < map.size(); at += kChunk, ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "build/map0legacymul/%08u.dat", static_cast<unsigned>(i));
        const std::uint64_t end = std::min<std::uint64_t>(map.size(), at + kChunk);
        items.push_back({name, {map.begin() + static_cast<std::ptrdiff_t>(at), map.begin() + static_cast<std::ptrdiff_t>(end)}, false});
    }
    // Map items stay uncompressed, with 100 slots per block and gapEvery at its declared default.
    WriteUop(uopPath, items, 100);
}

void WriteMultiUop(const std::string& uopPath, const std::string& indexPath, const std::string& dataPath,
                   std::uint64_t seed)
{
    const std::vector<unsigned char> index = ReadFile(indexPath);
    const std::vector<unsigned char> data = ReadFile(dataPath);
    std::vector<UopItem> items;
    // Index entries are 12 bytes; a trailing partial entry is ignored.
    for (std::uint32_t id = 0; id < index.size() / 12; ++id) {
        const unsigned char* p = index.data() + std::size_t{id} * 12;
        // Entries whose offset is 0xFFFFFFFF are skipped; names keep the real id, so the numbering
        // can have holes.
        if (Get32(p) == 0xFFFFFFFFu)
            continue;
        const std::uint32_t offset = Get32(p);
        const std::uint32_t count = Get32(p + 4) / 16;
        // id, count, then per record item, x, y, z, flags (1: not drawn), no extra values.
        std::vector<unsigned char> content;
        Put(content, id, 4);
        Put(content, count, 4);
        for (std::uint32_t r = 0; r < count; ++r) {
            // Of each 16-byte record, bytes 0 to 7 are copied, bytes 8 to 11 set the flag and
            // bytes 12 to 15 are dropped; 3 records give 8 + 3 × 14 = 50 bytes.
            const unsigned char* rec = data.data() + offset + std::size_t{r} * 16;
            content.insert(content.end(), rec, rec + 8);
            Put(content, Get32(rec + 8) == 0 ? 1 : 0, 2);
            Put(content, 0, 4);
        }
        char name[48];
        std::snprintf(name, sizeof name, "build/multicollection/%06u.bin", id);
        items.push_back({name, std::move(content), true});
    }
    // House-building data only the container has.
    Random rng(seed ^ 0x40B);
    std::vector<unsigned char> housing(120000);
    for (std::size_t i = 0; i < housing.size(); ++i)
        housing[i] = static_cast<unsigned char>(rng.Below(16));
    items.push_back({"build/multicollection/housing.bin", std::move(housing), true});
    // Multi items are compressed, and every seventh slot of a block is left empty.
    WriteUop(uopPath, items, 100, 7);
}

}  // namespace ostv::synth
