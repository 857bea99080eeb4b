#pragma once
// Gathers the many small writes of a merge into large ones, written on a thread of their own
// while the next is gathered.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>

#include "patch/BackgroundWriter.h"
#include "platform/AtomicFile.h"

namespace ostv {

class BufferedOutput {
public:
    explicit BufferedOutput(AtomicFile& file, std::size_t capacity = std::size_t{1} << 20)
        : file_(file),
          filling_(new unsigned char[capacity]),
          capacity_(capacity),
          start_(file.BytesWritten()),
          position_(start_),
          writer_(file)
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
        unsigned char* at = filling_.get() + used_;
        used_ += size;
        return at;
    }

    // Everything given so far is in the file. Throws UnableToWrite.
    void Flush()
    {
        Spill();
        writer_.Wait();
        // Nothing is left to put together meanwhile: the rest is written here.
        if (used_ != 0)
            file_.Write(filling_.get(), used_);
        position_ += used_;
        used_ = 0;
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
            Hand(run_, size);  // straight from where it lies, which stays until Flush
        } else {
            std::memcpy(filling_.get() + used_, run_, size);
            used_ += size;
        }
        run_ = runEnd_ = nullptr;
    }

    // Unless `all`, the write ends at a page boundary of the file and the rest stays for the
    // next one: writes that cut pages in two cost the system nearly half as much again.
    void Drain(bool all)
    {
        std::size_t n = used_;
        if (!all) {
            const std::size_t over = static_cast<std::size_t>((position_ + used_) % kPage);
            n = over < used_ ? used_ - over : 0;
        }
        if (n == 0)
            return;
        if (!spare_) {
            // The first piece is written here: an output that fits in two never needs the
            // thread, whose start would cost more than it saves.
            if (position_ == start_) {
                file_.Write(filling_.get(), n);
                position_ += n;
                std::memmove(filling_.get(), filling_.get() + n, used_ - n);
                used_ -= n;
                return;
            }
            spare_.reset(new unsigned char[capacity_]);
        }
        writer_.Wait();  // the spare buffer is free again
        std::memcpy(spare_.get(), filling_.get() + n, used_ - n);
        Hand(filling_.get(), n);
        std::swap(filling_, spare_);
        used_ -= n;
    }

    void Hand(const unsigned char* data, std::size_t size)
    {
        writer_.Write(data, size);
        position_ += size;
    }

    AtomicFile& file_;
    std::unique_ptr<unsigned char[]> filling_;
    std::unique_ptr<unsigned char[]> spare_;  // being written, from the second piece on
    std::size_t capacity_;
    std::size_t used_ = 0;
    std::uint64_t start_;     // in the file, where this output began
    std::uint64_t position_;  // in the file, of the first byte of filling_
    const unsigned char* run_ = nullptr;
    const unsigned char* runEnd_ = nullptr;
    BackgroundWriter writer_;  // last: its thread ends before the buffers go
};

}  // namespace ostv
