#pragma once
// Gathers the many small writes of a merge into large ones.
#include <cstddef>
#include <vector>

#include "platform/AtomicFile.h"

namespace ostv {

class BufferedOutput {
public:
    explicit BufferedOutput(AtomicFile& file, std::size_t capacity = std::size_t{1} << 20)
        : file_(file)
    {
        buffer_.reserve(capacity);
    }

    void Write(const void* data, std::size_t size)
    {
        if (size > buffer_.capacity() - buffer_.size()) {
            Flush();
            if (size >= buffer_.capacity()) {
                file_.Write(data, size);
                return;
            }
        }
        const auto* bytes = static_cast<const unsigned char*>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
    }

    void Flush()
    {
        if (!buffer_.empty())
            file_.Write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

private:
    AtomicFile& file_;
    std::vector<unsigned char> buffer_;
};

}  // namespace ostv
