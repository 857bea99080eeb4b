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

    // Room for `size` bytes (at most the capacity less a page) that the caller fills in place.
    unsigned char* Append(std::size_t size)
    {
        Spill();
        if (size > capacity_ - used_)
            Drain(false);
        if (size > capacity_ - used_)
            Drain(true);
        unsigned char* at = buffer_.get() + used_;
        used_ += size;
        return at;
    }

    void Flush()
    {
        Spill();
        Drain(true);
    }

private:
    static constexpr std::size_t kPage = 4096;

    void Spill()
    {
        const std::size_t size = static_cast<std::size_t>(runEnd_ - run_);
        if (size == 0)
            return;
        if (size > capacity_ - used_)
            Drain(false);
        if (size > capacity_ - used_) {
            Drain(true);
            file_.Write(run_, size);
        } else {
            std::memcpy(buffer_.get() + used_, run_, size);
            used_ += size;
        }
        run_ = runEnd_ = nullptr;
    }

    // Unless `all`, the write ends at a page boundary of the file and the rest stays for the
    // next one: writes that cut pages in two cost the system a good third more.
    void Drain(bool all)
    {
        std::size_t n = used_;
        if (!all) {
            const std::size_t over = static_cast<std::size_t>((file_.BytesWritten() + used_) % kPage);
            n = over < used_ ? used_ - over : 0;
        }
        if (n == 0)
            return;
        file_.Write(buffer_.get(), n);
        std::memmove(buffer_.get(), buffer_.get() + n, used_ - n);
        used_ -= n;
    }

    AtomicFile& file_;
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
    const unsigned char* run_ = nullptr;
    const unsigned char* runEnd_ = nullptr;
};

}  // namespace ostv
