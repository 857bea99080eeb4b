#pragma once
// Gathers the many small writes of a merge into large ones.
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/AtomicFile.h"

namespace ostv {

class BufferedOutput {
public:
    explicit BufferedOutput(AtomicFile& file, std::size_t capacity = std::size_t{1} << 20)
        : file_(file), buffer_(new unsigned char[capacity]), capacity_(capacity)
    {
    }

    void Write(const void* data, std::size_t size)
    {
        if (size > capacity_ - used_) {
            Flush();
            if (size >= capacity_) {
                file_.Write(data, size);
                return;
            }
        }
        if (size != 0)
            std::memcpy(buffer_.get() + used_, data, size);
        used_ += size;
    }

    // Room for `size` bytes (at most the capacity) that the caller fills in place.
    unsigned char* Append(std::size_t size)
    {
        if (size > capacity_ - used_)
            Flush();
        unsigned char* at = buffer_.get() + used_;
        used_ += size;
        return at;
    }

    void Flush()
    {
        if (used_ != 0)
            file_.Write(buffer_.get(), used_);
        used_ = 0;
    }

private:
    AtomicFile& file_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

}  // namespace ostv
