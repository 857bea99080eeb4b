#pragma once
// A source file read in parts, mostly front to back, for inputs too large to hold or map at once.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace ostv {

class InputFile {
public:
    // Throws CannotOpen.
    explicit InputFile(std::string formedPath);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    std::uint64_t Size() const { return size_; }
    std::uint64_t Position() const { return position_; }
    std::uint64_t Remaining() const { return size_ - position_; }
    const std::string& FormedPath() const { return formed_; }

    // Reads exactly `size` bytes; a file that ends before, or a read error, throws.
    void ReadExactly(void* data, std::size_t size);
    // Moves the read position (at most to the end); the next read starts there.
    void Seek(std::uint64_t position);

private:
    std::string formed_;
    std::FILE* file_ = nullptr;
    std::uint64_t size_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace ostv
