#include "update/Digest.h"

#ifndef OSTV_DIGEST_CNG
#include <openssl/evp.h>
#endif

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Error.h"
#include "platform/Paths.h"

namespace ostv {

namespace {

#ifndef OSTV_DIGEST_CNG
struct DigestContextFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
#endif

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

// Windows: DigestWin32.cpp.
#ifndef OSTV_DIGEST_CNG
std::string Sha256HexOfFile(const std::string& path)
{
    std::unique_ptr<std::FILE, FileClose> file(OpenFile(Locate(path), "rb"));
    if (!file)
        throw CannotOpen(path);
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1)
        throw Error("The SHA-256 digest is not available");
    std::vector<unsigned char> buffer(1 << 20);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), file.get());
        if (n != 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), n) != 1)
            throw Error("The SHA-256 digest failed");
        if (n < buffer.size()) {
            if (std::ferror(file.get()))
                throw CannotOpen(path);
            break;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1)
        throw Error("The SHA-256 digest failed");
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 15]);
    }
    return hex;
}
#endif

bool IsHex(std::string_view text, std::size_t digits)
{
    if (text.size() != digits)
        return false;
    for (char c : text)
        if (HexValue(c) < 0)
            return false;
    return true;
}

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

#ifndef OSTV_DIGEST_CNG
bool VerifyEd25519(std::string_view publicKeyHex, std::string_view signature, std::string_view message)
{
    if (!IsHex(publicKeyHex, 64) || signature.size() != 64)
        return false;
    const std::string key = BytesOfHex(publicKeyHex);
    std::unique_ptr<EVP_PKEY, KeyFree> pkey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()), key.size()));
    std::unique_ptr<EVP_MD_CTX, DigestContextFree> ctx(EVP_MD_CTX_new());
    if (!pkey || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                            reinterpret_cast<const unsigned char*>(message.data()), message.size()) == 1;
}
#endif

}  // namespace ostv
