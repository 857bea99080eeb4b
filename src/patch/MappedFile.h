#pragma once
// A source file seen as one read-only run of bytes. Mapped where the system can, so that a
// merge touches only the pages it needs and keeps no second copy of a large file in memory.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace ostv {

class MappedFile {
public:
    // When the pages of a mapping come in: all at once while mapping, or as they are read (or
    // brought in by BringIn, on a thread of the caller's choosing).
    enum class Paging { Now, Later };

    // `formedPath` as the program formed it (for error texts); found without regard to case.
    // Throws CannotOpen.
    explicit MappedFile(std::string formedPath, Paging paging = Paging::Now);
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    std::span<const unsigned char> Bytes() const { return {data_, size_}; }
    const unsigned char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    const std::string& FormedPath() const { return formed_; }

    // Brings in every page not yet in, for a mapping made with Paging::Later; may run beside
    // readers of the bytes.
    void BringIn() const noexcept;

private:
    std::string formed_;
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;
    void* mapping_ = nullptr;
    std::vector<unsigned char> copy_;  // where mapping is not available
};

}  // namespace ostv
