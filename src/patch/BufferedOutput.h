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

    // Bytes that stay where they are (a mapped source) until the next Flush: pieces that
    // follow each other in memory are joined and copied once.
    void WriteMapped(const unsigned char* data, std::size_t size)
    {
        if (size == 0)
            return;
        if (data != runEnd_) {
            Spill();
            run_ = data;
        }
        runEnd_ = data + size;
    }

    // Room for `size` bytes (at most the capacity) that the caller fills in place.
    unsigned char* Append(std::size_t size)
    {
        Spill();
        if (size > capacity_ - used_)
            Drain();
        unsigned char* at = buffer_.get() + used_;
        used_ += size;
        return at;
    }

    void Flush()
    {
        Spill();
        Drain();
    }

private:
    void Spill()
    {
        const std::size_t size = static_cast<std::size_t>(runEnd_ - run_);
        if (size == 0)
            return;
        if (size > capacity_ - used_) {
            Drain();
            if (size >= capacity_) {
                file_.Write(run_, size);
                run_ = runEnd_ = nullptr;
                return;
            }
        }
        std::memcpy(buffer_.get() + used_, run_, size);
        used_ += size;
        run_ = runEnd_ = nullptr;
    }

    void Drain()
    {
        if (used_ != 0)
            file_.Write(buffer_.get(), used_);
        used_ = 0;
    }

    AtomicFile& file_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    const unsigned char* run_ = nullptr;
    const unsigned char* runEnd_ = nullptr;
};

}  // namespace ostv
