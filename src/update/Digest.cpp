/*
 * Hashes files with SHA-256 and checks Ed25519 detached signatures through libsodium, with hex
 * helpers for both. Sha256HexOfFile and VerifyEd25519 call InitSodium before any libsodium use, so
 * a library that fails to start surfaces as an Error rather than a wrong answer. VerifyEd25519
 * first checks the key with IsHex and then turns it into raw bytes with BytesOfHex; both rest on
 * HexValue.
 */
#include "update/Digest.h"

#include <sodium.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Error.h"
#include "platform/Paths.h"

namespace ostv {

namespace {

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// sodium_init picks the fastest implementations for this processor; repeated calls are
// cheap and safe from any thread.
void InitSodium()
{
    if (sodium_init() < 0)
        throw Error("The cryptography library cannot start");
}

// Value of one hex digit in either case, or -1 for anything else; for example 'B' gives 11.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string Sha256HexOfFile(const std::string& path)
{
    InitSodium();
    std::unique_ptr<std::FILE, FileClose> file(OpenFile(Locate(path), "rb"));
    if (!file)
        throw CannotOpen(path);
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<unsigned char> buffer(1 << 20);
    // Reads 1 MiB at a time; a short read means either end of file or an error, which ferror tells
    // apart, and an empty file yields the digest of no bytes.
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n != 0)
            crypto_hash_sha256_update(&state, buffer.data(), n);
        if (n < buffer.size()) {
            if (std::ferror(file.get()))
                throw CannotOpen(path);
            break;
        }
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    // High nibble first, so the byte 0x3c becomes "3c".
    for (const unsigned char b : digest) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

bool IsHex(std::string_view text, std::size_t digits)
{
    if (text.size() != digits)
        return false;
    for (char c : text)
        if (HexValue(c) < 0)
            return false;
    return true;
}

// Example: "0aFF" gives the two bytes 0x0a and 0xff, while "0a0" or "0g" gives "".
std::string BytesOfHex(std::string_view hex)
{
    if (hex.size() % 2 != 0)
        return {};
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

bool VerifyEd25519(std::string_view publicKeyHex, std::string_view signature, std::string_view message)
{
    // Returns false before libsodium is started unless the key is exactly 64 hex digits and the
    // signature exactly 64 raw bytes.
    if (!IsHex(publicKeyHex, 2 * crypto_sign_PUBLICKEYBYTES) || signature.size() != crypto_sign_BYTES)
        return false;
    InitSodium();
    const std::string key = BytesOfHex(publicKeyHex);
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                       reinterpret_cast<const unsigned char*>(key.data())) == 0;
}

}  // namespace ostv
