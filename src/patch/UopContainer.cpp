/*
 * Reads and checks the table of a UOP container and moves entry contents in and out of it. A
 * Source hides whether the bytes come from a file or from memory. ReadTable walks the chain of
 * table blocks into a Table whose byHash map lets Find reach an entry by the NameHash of its name.
 * Unpack and Pack turn stored bytes into content and back with zlib. EncodeEntry and
 * AdlerAfterReplacing give a writer the new 34 table bytes and checksum of an entry it has
 * changed.
 */
#include "patch/UopContainer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <zlib.h>

#include "patch/Damaged.h"
#include "patch/LittleEndian.h"
#include "platform/Paths.h"

namespace ostv::uop {

namespace {

// An unpacked entry larger than this is taken for damage, not allocated: the largest entries
// of the two containers (a map chunk, housing.bin) are far below it.
constexpr std::uint32_t kMaxUnpacked = 64u << 20;
// zlib cannot pack better than about 1032 to 1.
constexpr std::uint64_t kMaxZlibRatio = 1032;

// Every call here passes k from 4 to 25, so the right shift by 32 - k stays below 32.
std::uint32_t Rot(std::uint32_t x, int k) { return x << k | x >> (32 - k); }

// "0x" and 16 digits take 18 characters, so the 24-byte buffer always holds the text and its
// terminator.
std::string Hex(std::uint64_t v)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llX", static_cast<unsigned long long>(v));
    return text;
}

// A half-open byte range [start, end) with a label for the error text, used to find overlapping
// parts of the file.
struct Span {
    std::uint64_t start;
    std::uint64_t end;
    std::string what;
};

}  // namespace

// The name is hashed byte for byte as given; no case is folded here.
std::uint64_t NameHash(std::string_view name)
{
    const auto* k = reinterpret_cast<const unsigned char*>(name.data());
    std::size_t length = name.size();
    std::uint32_t a, b, c;
    // All three words start from the same seed, so the length is part of the hash.
    a = b = c = 0xDEADBEEFu + static_cast<std::uint32_t>(length);
    auto word = [&](std::size_t i) {
        return std::uint32_t{k[i]} | std::uint32_t{k[i + 1]} << 8 | std::uint32_t{k[i + 2]} << 16 |
               std::uint32_t{k[i + 3]} << 24;
    };
    // The test is "more than 12", so a name whose length is a multiple of 12 still leaves a full
    // last block for the final mix. A 24-byte name gets one round here and 12 bytes in the tail.
    while (length > 12) {
        a += word(0);
        b += word(4);
        c += word(8);
        a -= c; a ^= Rot(c, 4);  c += b;
        b -= a; b ^= Rot(a, 6);  a += c;
        c -= b; c ^= Rot(b, 8);  b += a;
        a -= c; a ^= Rot(c, 16); c += b;
        b -= a; b ^= Rot(a, 19); a += c;
        c -= b; c ^= Rot(b, 4);  b += a;
        length -= 12;
        k += 12;
    }
    // Only an empty name gets here: it returns the seeded b and c without the final mix.
    if (length == 0)
        return std::uint64_t{b} << 32 | c;
    // The last 1 to 12 bytes, each into its place of a, b or c.
    for (std::size_t i = 0; i < length; ++i) {
        // Byte i goes into byte i % 4 of a for i 0 to 3, of b for 4 to 7, of c for 8 to 11. For
        // example, i = 5 adds k[5] << 8 to b.
        const std::uint32_t v = std::uint32_t{k[i]} << (8 * (i % 4));
        (i < 4 ? a : i < 8 ? b : c) += v;
    }
    // The final mix, run once on the tail block.
    c ^= b; c -= Rot(b, 14);
    a ^= c; a -= Rot(c, 11);
    b ^= a; b -= Rot(a, 25);
    c ^= b; c -= Rot(b, 16);
    a ^= c; a -= Rot(c, 4);
    b ^= a; b -= Rot(a, 14);
    c ^= b; c -= Rot(b, 24);
    return std::uint64_t{b} << 32 | c;
}

// The chunk number is padded to eight digits, so chunk 12 gives 00000012.dat. Even the largest
// 32-bit value takes ten digits and fits the buffer.
std::string MapChunkName(std::uint32_t chunk)
{
    char name[48];
    std::snprintf(name, sizeof name, "build/map0legacymul/%08u.dat", chunk);
    return name;
}

// Six digits at least: 123 gives 000123.bin, and ids of seven or more digits print in full.
std::string MultiName(std::uint32_t id)
{
    char name[48];
    std::snprintf(name, sizeof name, "build/multicollection/%06u.bin", id);
    return name;
}

void FileSource::ReadAt(std::uint64_t position, void* out, std::size_t size)
{
    file_.Seek(position);
    file_.ReadExactly(out, size);
}

// The two tests avoid position + size, which could overflow. The copy is skipped for size 0
// because memcpy with a null pointer is undefined even for zero bytes.
void MemorySource::ReadAt(std::uint64_t position, void* out, std::size_t size)
{
    if (position > bytes_.size() || size > bytes_.size() - position)
        throw DamagedFile(name_, "the file ends too early");
    if (size != 0)
        std::memcpy(out, bytes_.data() + position, size);
}

// Little-endian: the low 32 bits come first.
std::uint64_t Get64(const unsigned char* p) { return std::uint64_t{Get32(p)} | std::uint64_t{Get32(p + 4)} << 32; }

void Put64(unsigned char* p, std::uint64_t v)
{
    Put32(p, static_cast<std::uint32_t>(v));
    Put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// Returns null for an unknown hash. The pointer is into entries, so it stays valid only while
// entries is not changed.
const Entry* Table::Find(std::uint64_t hash) const
{
    const auto it = byHash.find(hash);
    return it == byHash.end() ? nullptr : &entries[it->second];
}

Table ReadTable(Source& source)
{
    const std::string& name = source.Name();
    const std::uint64_t size = source.Size();
    if (size < kHeaderSize)
        throw DamagedFile(name, "it is shorter than the header of a UOP container");
    unsigned char header[kHeaderSize];
    source.ReadAt(0, header, sizeof header);
    if (Get32(header) != kMagic)
        throw DamagedFile(name, "it does not begin with the mark of a UOP container (\"MYP\")");
    Table t;
    t.version = Get32(header + 4);
    if (t.version > kMaxVersion)
        throw DamagedFile(name, "its version " + std::to_string(t.version) + " is newer than " +
                                    std::to_string(kMaxVersion));
    // Header bytes: mark at 0, version at 4, first table block at 12, slots per block at 20, file
    // count at 24.
    std::uint64_t next = Get64(header + 12);
    t.capacity = Get32(header + 20);
    t.fileCount = Get32(header + 24);

    // At least 12 bytes even with no slots, so the division in the circle test below never divides
    // by zero.
    const std::uint64_t blockSize = t.BlockSize();
    std::vector<Span> spans{{0, kHeaderSize, "the header"}};
    std::vector<unsigned char> block;
    while (next != 0) {
        const std::string where = "table block " + std::to_string(t.blocks.size()) + " (byte " + std::to_string(next) + ")";
        // Written as a subtraction after the first test, so next + blockSize cannot overflow.
        if (next > size || blockSize > size - next)
            throw DamagedFile(name, where + " reaches past the end of the file");
        // Blocks may not overlap, so no more of them fit: a longer chain runs in a circle.
        if (t.blocks.size() >= size / blockSize)
            throw DamagedFile(name, "the chain of table blocks runs in a circle");
        block.resize(static_cast<std::size_t>(blockSize));
        source.ReadAt(next, block.data(), block.size());
        // count is kept as the block says; used is counted from the slots that hold an entry.
        TableBlock b{next, Get32(block.data()), 0};
        for (std::uint32_t k = 0; k < t.capacity; ++k) {
            const unsigned char* p = block.data() + kBlockHeaderSize + std::size_t{k} * kEntrySize;
            Entry e;
            e.offset = Get64(p);
            if (e.offset == 0)
                continue;  // an empty slot; used ones may follow
            // Where the entry's 34 bytes lie, so that a writer can later overwrite them.
            e.slot = next + kBlockHeaderSize + std::uint64_t{k} * kEntrySize;
            e.headerLength = Get32(p + 8);
            e.stored = Get32(p + 12);
            e.size = Get32(p + 16);
            e.hash = Get64(p + 20);
            e.adler = Get32(p + 28);
            e.compression = static_cast<std::uint16_t>(p[32] | p[33] << 8);
            const std::string entry = "the entry " + Hex(e.hash) + " (" + where + ", slot " + std::to_string(k) + ")";
            // Same overflow-free form as the block test: the entry's header and stored bytes must
            // end inside the file.
            if (e.offset > size || std::uint64_t{e.headerLength} + e.stored > size - e.offset)
                throw DamagedFile(name, entry + " reaches past the end of the file");
            if (!t.byHash.emplace(e.hash, t.entries.size()).second)
                throw DamagedFile(name, "the name hash " + Hex(e.hash) + " stands twice in the table");
            // An entry with no header and no stored bytes takes no space, so it is left out of the
            // overlap test.
            if (e.End() > e.offset)
                spans.push_back({e.offset, e.End(), entry});
            t.entries.push_back(e);
            ++b.used;
        }
        spans.push_back({next, next + blockSize, where});
        t.blocks.push_back(b);
        // Byte 4 of the block links to the next block; 0 ends the chain.
        next = Get64(block.data() + 4);
    }
    // After sorting by start, checking neighbours is enough. With starts A ≤ B ≤ C, if A runs past
    // the start of C it also runs past the start of B, so the pair A, B already throws.
    std::sort(spans.begin(), spans.end(), [](const Span& x, const Span& y) { return x.start < y.start; });
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].start < spans[i - 1].end)
            throw DamagedFile(name, spans[i - 1].what + " and " + spans[i].what + " overlap");
    return t;
}

// False when the file cannot be opened or is shorter than the 4-byte mark.
bool IsContainer(const std::string& formedPath)
{
    std::FILE* f = OpenFile(Locate(formedPath), "rb");
    if (!f)
        return false;
    unsigned char mark[4];
    const bool read = std::fread(mark, 1, sizeof mark, f) == sizeof mark;
    std::fclose(f);
    return read && Get32(mark) == kMagic;
}

std::vector<unsigned char> ReadStored(Source& source, const Entry& entry)
{
    std::vector<unsigned char> bytes(entry.stored);
    source.ReadAt(entry.DataStart(), bytes.data(), bytes.size());
    return bytes;
}

std::vector<unsigned char> Unpack(Source& source, const Entry& entry)
{
    return Unpack(ReadStored(source, entry), entry, source.Name());
}

// Stored content is copied unchanged. zlib content is first bounded by the 64 MiB cap and by the
// ratio: 1000 stored bytes may claim at most 1000 × 1032 + 64 = 1,032,064 bytes.
std::vector<unsigned char> Unpack(std::span<const unsigned char> stored, const Entry& entry, const std::string& name)
{
    const std::string what = "the entry " + Hex(entry.hash);
    if (entry.compression == kStored)
        return {stored.begin(), stored.end()};
    if (entry.compression != kZlib)
        throw DamagedFile(name, what + " is packed in the unknown way " + std::to_string(entry.compression));
    if (entry.size > kMaxUnpacked || entry.size > std::uint64_t{entry.stored} * kMaxZlibRatio + 64)
        throw DamagedFile(name, what + " claims " + std::to_string(entry.size) + " unpacked bytes");
    std::vector<unsigned char> out(entry.size);
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw DamagedFile(name, what + " cannot be unpacked: zlib failed to start");
    z.next_in = const_cast<unsigned char*>(stored.data());
    z.avail_in = static_cast<uInt>(stored.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // The output buffer has the full claimed size, so one call with Z_FINISH must end the stream.
    // An end with output space left means fewer bytes than claimed, and a full buffer without an
    // end means more. inflateEnd runs before either case throws.
    const int status = inflate(&z, Z_FINISH);
    const bool whole = status == Z_STREAM_END && z.avail_out == 0;
    inflateEnd(&z);
    if (!whole)
        throw DamagedFile(name, what + " does not unpack to its " + std::to_string(entry.size) + " bytes");
    return out;
}

// compressBound gives the worst-case size, so one compress2 call fits; the buffer is then shrunk
// to what was written.
std::vector<unsigned char> Pack(std::span<const unsigned char> content)
{
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    std::vector<unsigned char> out(size);
    if (compress2(out.data(), &size, content.data(), static_cast<uLong>(content.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        throw Error("zlib could not pack " + std::to_string(content.size()) + " bytes");
    out.resize(size);
    return out;
}

// Starts from zlib's initial value and feeds at most 1 GiB per call, which stays within uInt.
std::uint32_t Adler32(std::span<const unsigned char> bytes)
{
    uLong a = adler32(0, nullptr, 0);
    // zlib takes at most 4 GiB less one at a time.
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t n = std::min<std::size_t>(bytes.size() - done, 1u << 30);
        a = adler32(a, bytes.data() + done, static_cast<uInt>(n));
        done += n;
    }
    return static_cast<std::uint32_t>(a);
}

// Worked example: length 10, at 2, one byte going from 5 to 7 gives delta 2 and weight 10 − 2 − 0
// = 8, so a rises by 2 and b by 16. after must hold at least as many bytes as before.
std::uint32_t AdlerAfterReplacing(std::uint32_t adler, std::uint64_t length, std::uint64_t at,
                                  std::span<const unsigned char> before, std::span<const unsigned char> after)
{
    // a = 1 + sum(d[i]), b = sum((length - i) * d[i]) + length, both modulo 65521: a byte
    // that changes by delta moves a by delta and b by (length - i) * delta.
    constexpr std::int64_t kBase = 65521;
    std::int64_t a = adler & 0xFFFF;
    std::int64_t b = adler >> 16;
    for (std::size_t j = 0; j < before.size(); ++j) {
        const std::int64_t delta = std::int64_t{after[j]} - std::int64_t{before[j]};
        if (delta == 0)
            continue;
        const auto weight = static_cast<std::int64_t>((length - at - j) % kBase);
        a = (a + delta) % kBase;
        b = (b + weight * delta) % kBase;
    }
    // C++'s % keeps the sign of a negative sum, so a and b lie between −65520 and 65520 here;
    // adding the base first brings them into 0 to 65520.
    a = (a + kBase) % kBase;
    b = (b + kBase) % kBase;
    return static_cast<std::uint32_t>(b << 16 | a);
}

// The same byte layout ReadTable decodes. slot is not written, and a default Entry encodes to all
// zero bytes.
void EncodeEntry(const Entry& e, unsigned char* out)
{
    Put64(out, e.offset);
    Put32(out + 8, e.headerLength);
    Put32(out + 12, e.stored);
    Put32(out + 16, e.size);
    Put64(out + 20, e.hash);
    Put32(out + 28, e.adler);
    out[32] = static_cast<unsigned char>(e.compression);
    out[33] = static_cast<unsigned char>(e.compression >> 8);
}

}  // namespace ostv::uop
