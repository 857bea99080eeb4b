/*
 * Parses a whole container held in memory and indexes its entries by name hash. The constructor
 * checks the magic, then follows the chain of table blocks, each holding capacity_ slots of 34
 * bytes, and keeps every used slot as an Entry. Stored, Content, Map and ChecksumsRight all read
 * from that map and the same byte string, with every multi-byte value little-endian. MultiName and
 * MultiInContainer build a multi entry's name and expected bytes.
 */
#pragma once
// A small UOP reader for the tests, written from the format notes (shared/formats/uop.md)
// and not from the program's code: the table walked slot by slot, entries by name hash
// (the generator's lookup3, checked against the notes' value), zlib through zlib itself.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include <zlib.h>

#include "Synth.h"

namespace ostv::test {

class TestUop {
public:
    struct Entry {
        std::uint64_t offset;
        std::uint32_t headerLength, stored, size;
        std::uint32_t adler;
        std::uint16_t compression;
        std::string slotBytes;  // the 34 bytes of its table entry
    };

    explicit TestUop(std::string bytes) : bytes_(std::move(bytes))
    {
        // The header's fields end at 28: the first block's offset at 12, capacity at 20 and file
        // count at 24.
        if (bytes_.size() < 28 || U32(0) != 0x0050594D)
            throw std::runtime_error("not a container");
        capacity_ = U32(20);
        fileCount_ = U32(24);
        // A block holds the next block's offset at +4, and 0 ends the chain; slots begin 12 bytes
        // in, so slot 2 sits at block + 80.
        for (std::uint64_t block = U64(12); block != 0; block = U64(block + 4)) {
            for (std::uint32_t k = 0; k < capacity_; ++k) {
                const std::uint64_t p = block + 12 + std::uint64_t{k} * 34;
                // A slot with offset 0 is empty.
                if (U64(p) == 0)
                    continue;
                Entry e{U64(p), U32(p + 8), U32(p + 12), U32(p + 16), U32(p + 28),
                        static_cast<std::uint16_t>(Byte(p + 32) | Byte(p + 33) << 8), bytes_.substr(p, 34)};
                // Slots are keyed by the hash at +20, and a repeated hash overwrites the earlier
                // entry.
                entries_[U64(p + 20)] = e;
            }
        }
    }

    const std::map<std::uint64_t, Entry>& Entries() const { return entries_; }
    std::uint32_t FileCount() const { return fileCount_; }
    bool Has(std::string_view name) const { return entries_.count(synth::UopHash(name)) != 0; }

    std::string Stored(std::uint64_t hash) const
    {
        const Entry& e = entries_.at(hash);
        // at() throws for an unknown hash; the stored bytes follow the entry's header.
        return bytes_.substr(e.offset + e.headerLength, e.stored);
    }
    std::string Content(std::uint64_t hash) const
    {
        const Entry& e = entries_.at(hash);
        const std::string stored = Stored(hash);
        // Compression 0 means stored as is; any other value is unpacked with zlib and must yield
        // exactly the declared size.
        if (e.compression == 0)
            return stored;
        std::string out(e.size, '\0');
        uLongf size = e.size;
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(stored.data()),
                       static_cast<uLong>(stored.size())) != Z_OK ||
            size != e.size)
            throw std::runtime_error("an entry does not unpack");
        return out;
    }
    std::string Content(std::string_view name) const { return Content(synth::UopHash(name)); }

    // map0LegacyMUL.uop: the chunks in order, as map0.mul.
    std::string Map() const
    {
        std::string map;
        // Chunks are numbered from 0, as 00000003.dat; the first missing number ends the map.
        for (unsigned i = 0;; ++i) {
            char name[48];
            std::snprintf(name, sizeof name, "build/map0legacymul/%08u.dat", i);
            if (!Has(name))
                return map;
            map += Content(std::string_view(name));
        }
    }

    // Whether every entry's checksum is that of its stored bytes.
    bool ChecksumsRight() const
    {
        for (const auto& [hash, e] : entries_) {
            const std::string s = Stored(hash);
            // The checksum covers the stored, possibly compressed, bytes, starting from adler32's
            // initial value.
            if (adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())) !=
                e.adler)
                return false;
        }
        return true;
    }

private:
    // at() makes a read past the end throw, so a truncated container fails.
    unsigned Byte(std::uint64_t p) const { return static_cast<unsigned char>(bytes_.at(p)); }
    std::uint32_t U32(std::uint64_t p) const
    {
        return Byte(p) | Byte(p + 1) << 8 | Byte(p + 2) << 16 | static_cast<std::uint32_t>(Byte(p + 3)) << 24;
    }
    std::uint64_t U64(std::uint64_t p) const { return U32(p) | std::uint64_t{U32(p + 4)} << 32; }

    std::string bytes_;
    std::uint32_t capacity_ = 0;
    std::uint32_t fileCount_ = 0;
    std::map<std::uint64_t, Entry> entries_;
};

inline std::string MultiName(unsigned id)
{
    char name[48];
    // Pads to six digits: id 42 gives build/multicollection/000042.bin.
    std::snprintf(name, sizeof name, "build/multicollection/%06u.bin", id);
    return name;
}

// A multi of 16-byte multi.mul records as the container holds it (the notes' conversion).
inline std::string MultiInContainer(unsigned id, std::string_view mul)
{
    auto put = [](std::string& s, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            s.push_back(static_cast<char>(v >> (8 * i)));
    };
    std::string out;
    put(out, id, 4);
    put(out, static_cast<std::uint32_t>(mul.size() / 16), 4);
    // Each 16-byte record becomes 14 bytes: its first 8, a 2-byte flag set when bytes 8 to 11 are
    // zero, and 4 zero bytes. Two records make 8 + 28 = 36 bytes, and a trailing partial record is
    // dropped.
    for (std::size_t r = 0; r + 16 <= mul.size(); r += 16) {
        out.append(mul.substr(r, 8));
        const bool hidden = mul.substr(r + 8, 4) == std::string(4, '\0');
        put(out, hidden ? 1 : 0, 2);
        put(out, 0, 4);
    }
    return out;
}

}  // namespace ostv::test
