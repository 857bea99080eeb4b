#include "update/Digest.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "platform/Error.h"
#include "platform/Paths.h"

namespace ostv {

std::string Sha256HexOfFile(const std::string& path)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenFile(Locate(path), "rb"), &std::fclose);
    if (!file)
        throw CannotOpen(path);
    const std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
        throw Error("SHA-256 is not available");
    std::vector<unsigned char> chunk(std::size_t{1} << 20);
    for (;;) {
        const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), file.get());
        if (n && EVP_DigestUpdate(context.get(), chunk.data(), n) != 1)
            throw Error("SHA-256 failed for " + path);
        if (n < chunk.size())
            break;
    }
    if (std::ferror(file.get()))
        throw CannotOpen(path);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest, &length) != 1)
        throw Error("SHA-256 failed for " + path);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 15]);
    }
    return hex;
}

}  // namespace ostv
