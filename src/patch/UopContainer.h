#pragma once
// The UOP container of current client installs (`map0LegacyMUL.uop`, `MultiCollection.uop`;
// the format notes are in shared/formats/uop.md): entries found by the hash of their name
// through a chain of table blocks. Here the container is read and checked, its entries are
// packed and unpacked, and the table entries a writer changes are encoded.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "patch/InputFile.h"

namespace ostv::uop {

inline constexpr std::uint32_t kMagic = 0x0050594D;  // "MYP\0"
inline constexpr std::uint32_t kMaxVersion = 5;
inline constexpr std::size_t kHeaderSize = 28;
inline constexpr std::size_t kBlockHeaderSize = 12;  // count, next block
inline constexpr std::size_t kEntrySize = 34;
inline constexpr std::uint16_t kStored = 0;
inline constexpr std::uint16_t kZlib = 1;

// Bob Jenkins' hashlittle2 of the lower-case name, as (b << 32 | c).
std::uint64_t NameHash(std::string_view name);
// "build/map0legacymul/00000012.dat": chunk `chunk` of map 0.
std::string MapChunkName(std::uint32_t chunk);
// "build/multicollection/000123.bin"
std::string MultiName(std::uint32_t id);
inline constexpr std::string_view kHousingName = "build/multicollection/housing.bin";

// Where a container's bytes come from: a file read in parts, or memory (the fuzz target).
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t Size() const = 0;
    virtual const std::string& Name() const = 0;  // for error texts
    // `size` bytes at `position`; a range past the end throws DamagedFile.
    virtual void ReadAt(std::uint64_t position, void* out, std::size_t size) = 0;
};

class FileSource final : public Source {
public:
    explicit FileSource(std::string formedPath) : file_(std::move(formedPath)) {}
    std::uint64_t Size() const override { return file_.Size(); }
    const std::string& Name() const override { return file_.FormedPath(); }
    void ReadAt(std::uint64_t position, void* out, std::size_t size) override;

private:
    InputFile file_;
};

class MemorySource final : public Source {
public:
    MemorySource(std::span<const unsigned char> bytes, std::string name) : bytes_(bytes), name_(std::move(name)) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    const std::string& Name() const override { return name_; }
    void ReadAt(std::uint64_t position, void* out, std::size_t size) override;

private:
    std::span<const unsigned char> bytes_;
    std::string name_;
};

struct Entry {
    std::uint64_t slot = 0;  // where its 34 bytes lie in the file
    std::uint64_t offset = 0;
    std::uint32_t headerLength = 0;
    std::uint32_t stored = 0;  // bytes in the file
    std::uint32_t size = 0;    // bytes once unpacked
    std::uint64_t hash = 0;
    std::uint32_t adler = 0;
    std::uint16_t compression = kStored;

    std::uint64_t DataStart() const { return offset + headerLength; }
    std::uint64_t End() const { return DataStart() + stored; }
};

struct TableBlock {
    std::uint64_t offset = 0;
    std::uint32_t count = 0;  // as the file says
    std::uint32_t used = 0;   // slots that hold an entry
};

struct Table {
    std::uint32_t version = 0;
    std::uint32_t capacity = 0;   // slots per block
    std::uint32_t fileCount = 0;  // as the header says
    std::vector<TableBlock> blocks;
    std::vector<Entry> entries;  // used slots in table order

    const Entry* Find(std::uint64_t hash) const;
    std::uint64_t BlockSize() const { return kBlockHeaderSize + std::uint64_t{capacity} * kEntrySize; }

    std::unordered_map<std::uint64_t, std::size_t> byHash;
};

// Reads the header and walks every slot of every table block, checking what a reader relies
// on: the mark and a version up to 5, every table block and every entry inside the file, no
// two of them (or one and the header) overlapping, no name hash twice. Throws DamagedFile
// naming the source and the fault.
Table ReadTable(Source& source);

// Whether a file begins with the container's mark (a base file that is itself a container).
bool IsContainer(const std::string& formedPath);

// The entry's stored bytes, and its content unpacked (stored as it is, or zlib).
std::vector<unsigned char> ReadStored(Source& source, const Entry& entry);
std::vector<unsigned char> Unpack(Source& source, const Entry& entry);
std::vector<unsigned char> Unpack(std::span<const unsigned char> stored, const Entry& entry, const std::string& name);
// zlib, as the client's own files are packed.
std::vector<unsigned char> Pack(std::span<const unsigned char> content);

std::uint32_t Adler32(std::span<const unsigned char> bytes);
// The Adler-32 of `length` bytes after the `before` bytes at `at` became `after`, from the
// checksum they had: exact whenever the old checksum was, at the cost of the changed bytes.
std::uint32_t AdlerAfterReplacing(std::uint32_t adler, std::uint64_t length, std::uint64_t at,
                                  std::span<const unsigned char> before, std::span<const unsigned char> after);

// The 34 bytes of a table entry; all zero for an empty slot.
void EncodeEntry(const Entry& entry, unsigned char* out);

// A 64-bit fingerprint of bytes (FNV-1a), for telling contents apart, not for security.
class Print {
public:
    void Add(std::span<const unsigned char> bytes)
    {
        for (unsigned char b : bytes)
            value_ = (value_ ^ b) * 0x100000001B3ull;
    }
    void Add(std::uint64_t v)
    {
        unsigned char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<unsigned char>(v >> (8 * i));
        Add(b);
    }
    // Never 0, which stands for "no content".
    std::uint64_t Value() const { return value_ ? value_ : 1; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

std::uint64_t Get64(const unsigned char* p);
void Put64(unsigned char* p, std::uint64_t v);

}  // namespace ostv::uop
