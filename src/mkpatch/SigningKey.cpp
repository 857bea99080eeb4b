/*
 * Makes, reads and uses an Ed25519 key through libsodium. The key is kept as libsodium's 64-byte
 * secret key, the seed followed by the public key. Generate makes a fresh pair. Read parses a key
 * file's hex and checks that the stored public half matches the seed. Sign makes detached
 * signatures, and PrivateKeyText renders the text that Read accepts. GenerateKeyFiles writes the
 * private and public files and refuses if either one exists.
 */
#include "mkpatch/SigningKey.h"

#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"
#include "update/Digest.h"

namespace ostv::mkpatch {

namespace {

// Every header line starts with '#', which Read skips, so the header never adds to the key digits.
constexpr std::string_view kPrivateKeyHeader = "# Ostrevan signing key (Ed25519), secret: whoever holds it can publish updates\n"
                                               "# that your players install. Keep it off the web server.\n";

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

void InitSodium()
{
    // A negative result is failure; a later call after a success is allowed, so each entry point
    // calls it.
    if (sodium_init() < 0)
        throw Error("The cryptography library cannot start");
}

}  // namespace

std::string HexOf(std::string_view bytes)
{
    // sodium_bin2hex writes a terminating NUL, so the string gets one extra byte, dropped
    // afterwards.
    std::string hex(2 * bytes.size() + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), Bytes(bytes), bytes.size());
    hex.pop_back();
    return hex;
}

SigningKey SigningKey::Generate()
{
    InitSodium();
    std::string pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()), reinterpret_cast<unsigned char*>(sk.data()));
    return SigningKey(std::move(sk));
}

SigningKey SigningKey::Read(const std::string& path)
{
    const std::optional<std::string> text = ReadWholeFile(path);
    if (!text)
        throw CannotOpen(path);
    std::string hex;
    // Non-comment lines are joined with blanks, tabs and CRs removed, so wrapped hex and CRLF line
    // ends still read.
    for (std::size_t pos = 0; pos < text->size();) {
        std::size_t end = text->find('\n', pos);
        if (end == std::string::npos)
            end = text->size();
        std::string line = text->substr(pos, end - pos);
        pos = end + 1;
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; }),
                   line.end());
        if (!line.empty() && line[0] != '#')
            hex += line;
    }
    const std::string fault = path + " is no Ostrevan signing key (made by ostv-mkpatch keygen)";
    // Exactly 128 hex digits (64 bytes) are needed. A 64-digit text is the size of a public key,
    // and the message says so.
    if (!IsHex(hex, 2 * crypto_sign_SECRETKEYBYTES))
        throw Error(fault + ": it should hold " + std::to_string(2 * crypto_sign_SECRETKEYBYTES) +
                    " hexadecimal digits" + (IsHex(hex, 2 * crypto_sign_PUBLICKEYBYTES) ? ", not a public key" : ""));
    // The second half is the public key that the first half makes: a damaged file shows here.
    InitSodium();
    const std::string secret = BytesOfHex(hex);
    std::string pk(crypto_sign_PUBLICKEYBYTES, '\0'), sk(crypto_sign_SECRETKEYBYTES, '\0');
    // Only the leading seed bytes are read here. The rebuilt 64-byte key must equal the file's, so
    // a change to either half fails.
    crypto_sign_seed_keypair(reinterpret_cast<unsigned char*>(pk.data()), reinterpret_cast<unsigned char*>(sk.data()),
                             Bytes(secret));
    if (sk != secret)
        throw Error(fault + ": it is damaged");
    return SigningKey(secret);
}

// The public key is the bytes after the seed, giving 64 hex digits.
std::string SigningKey::PublicKeyHex() const { return HexOf(std::string_view(secret_).substr(crypto_sign_SEEDBYTES)); }

std::string SigningKey::Sign(std::string_view message) const
{
    std::string signature(crypto_sign_BYTES, '\0');
    // The message is not embedded, and the length output is null because a detached signature is
    // always crypto_sign_BYTES.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, Bytes(message), message.size(),
                         Bytes(secret_));
    return signature;
}

std::string SigningKey::PrivateKeyText() const { return std::string(kPrivateKeyHeader) + HexOf(secret_) + "\n"; }

void GenerateKeyFiles(const std::string& outDir, std::ostream& log)
{
    std::error_code ec;
    // The error code is ignored; the directory check that follows decides.
    std::filesystem::create_directories(Locate(outDir), ec);
    if (!DirectoryExists(outDir))
        throw CannotCreate(outDir);
    const std::string privatePath = JoinPath(outDir, kPrivateKeyFile);
    const std::string publicPath = JoinPath(outDir, kPublicKeyFile);
    // Players pin the first key they see: a key replaced by mistake would lock them out.
    for (const std::string& path : {privatePath, publicPath})
        if (PathExists(path))
            throw Error(path + " exists already: keygen never replaces a key");
    // A key is made only once both file names are known to be free.
    const SigningKey key = SigningKey::Generate();
    // The private file is written first; the public file goes through an AtomicFile.
    WriteNewPrivateFile(privatePath, key.PrivateKeyText());
    AtomicFile pub(publicPath);
    pub.Write(key.PublicKeyHex() + "\n");
    pub.Commit();
    log << "Private key " << privatePath << " (readable by you alone): sign with publish --sign " << privatePath
        << "\n"
        << "Public key " << key.PublicKeyHex() << " (also in " << publicPath << ")\n";
}

}  // namespace ostv::mkpatch
