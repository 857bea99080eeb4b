// Checksums and signatures on Windows, where the build has no OpenSSL: SHA-256 through
// Windows' CNG. CNG has no Ed25519, so a signed update cannot be checked here and is refused
// with that reason, never taken unchecked.
#include "update/Digest.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <bcrypt.h>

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

// Owns a CNG SHA-256 provider and hash object; the constructor throws Error if either cannot be
// opened, and the destructor releases the hash before the provider it came from.
struct Sha256 {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;
    Sha256()
    {
        if (BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0) != 0 ||
            BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) != 0)
            throw Error("The SHA-256 digest is not available");
    }
    ~Sha256()
    {
        if (hash)
            BCryptDestroyHash(hash);
        if (algorithm)
            BCryptCloseAlgorithmProvider(algorithm, 0);
    }
};

}  // namespace

std::string Sha256HexOfFile(const std::string& path)
{
    std::unique_ptr<std::FILE, FileClose> file(OpenFile(Locate(path), "rb"));
    if (!file)
        throw CannotOpen(path);
    Sha256 sha;
    // Reads 1 MiB at a time, so a chunk always fits the ULONG length CNG takes; a short read ends
    // the loop, with ferror separating an error from end of file.
    std::vector<unsigned char> buffer(1 << 20);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n != 0 && BCryptHashData(sha.hash, buffer.data(), static_cast<ULONG>(n), 0) != 0)
            throw Error("The SHA-256 digest failed");
        if (n < buffer.size()) {
            if (std::ferror(file.get()))
                throw CannotOpen(path);
            break;
        }
    }
    // SHA-256 yields 32 bytes, which are turned into 64 lower-case hex digits below, high nibble
    // first.
    unsigned char digest[32];
    if (BCryptFinishHash(sha.hash, digest, sizeof digest, 0) != 0)
        throw Error("The SHA-256 digest failed");
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (const unsigned char b : digest) {
        hex.push_back(digits[b >> 4]);
        hex.push_back(digits[b & 15]);
    }
    return hex;
}

// Throws instead of returning false, so a signed update stops with this reason rather than being
// reported as a bad signature.
bool VerifyEd25519(std::string_view, std::string_view, std::string_view)
{
    throw Error("This Windows build cannot check Ed25519 signatures, so the signed update is not taken");
}

}  // namespace ostv
