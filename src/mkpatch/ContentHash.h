/*
 * Computes a 128-bit fingerprint of bytes fed in pieces: Update gathers input into 16-byte blocks,
 * folds each whole block into two 64-bit lanes with Mix and counts the total length, and Hex folds
 * in the partial last block and the length, on a copy, so hashing can go on after it.
 */
#pragma once
// A 128-bit fingerprint of bytes, for state tags that follow the content of a group's files.
// Not a defence against anyone making collisions on purpose: tags only tell sets apart.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace ostv::mkpatch {

class ContentHash {
public:
    void Update(const void* data, std::size_t size)
    {
        const auto* p = static_cast<const unsigned char*>(data);
        length_ += size;
        if (fill_) {
            // Tops up a partial block first: with fill_ 10 and size 20, 6 bytes complete the
            // block, it is mixed, and the other 14 are kept with fill_ 14.
            const std::size_t n = std::min(size, sizeof pending_ - fill_);
            std::memcpy(pending_ + fill_, p, n);
            fill_ += n;
            p += n;
            size -= n;
            if (fill_ < sizeof pending_)
                return;
            Mix(pending_);
            fill_ = 0;
        }
        for (; size >= sizeof pending_; p += sizeof pending_, size -= sizeof pending_)
            Mix(p);
        std::memcpy(pending_, p, size);
        fill_ = size;
    }

    void Update(const std::string& text)
    {
        // The length goes in before the text, so feeding "ab" then "c" differs from "a" then "bc".
        const std::uint64_t n = text.size();
        Update(&n, sizeof n);
        Update(text.data(), text.size());
    }

    // 32 lower-case hexadecimal digits.
    std::string Hex() const
    {
        // Works on a copy so Hex stays const and the object can keep taking input.
        ContentHash copy = *this;
        unsigned char tail[sizeof pending_] = {};
        std::memcpy(tail, copy.pending_, copy.fill_);
        // The last byte holds fill_ (0 to 15), so tails that differ only in trailing zero bytes
        // still give different blocks.
        tail[sizeof tail - 1] = static_cast<unsigned char>(copy.fill_);
        copy.Mix(tail);
        const std::uint64_t a = Final(copy.a_ ^ copy.length_);
        const std::uint64_t b = Final(copy.b_ + Final(copy.length_ ^ a));
        static const char* digits = "0123456789abcdef";
        std::string out;
        for (std::uint64_t v : {a, b})
            for (int shift = 60; shift >= 0; shift -= 4)
                out.push_back(digits[(v >> shift) & 15]);
        return out;
    }

private:
    static std::uint64_t Rotl(std::uint64_t v, int r) { return v << r | v >> (64 - r); }
    static std::uint64_t Final(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    void Mix(const unsigned char* block)
    {
        std::uint64_t w0, w1;
        std::memcpy(&w0, block, 8);
        std::memcpy(&w1, block + 8, 8);
        a_ = Rotl(a_ ^ (w0 * 0x9E3779B97F4A7C15ull), 31) * 0x87C37B91114253D5ull + w1;
        b_ = Rotl(b_ ^ (w1 * 0xC2B2AE3D27D4EB4Full), 29) * 0x4CF5AD432745937Full + w0;
    }

    std::uint64_t a_ = 0x6A09E667F3BCC908ull;
    std::uint64_t b_ = 0xBB67AE8584CAA73Bull;
    std::uint64_t length_ = 0;
    unsigned char pending_[16] = {};
    std::size_t fill_ = 0;
};

}  // namespace ostv::mkpatch
