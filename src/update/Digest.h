#pragma once
// Checksums and signatures of downloaded files (libsodium, on every system).
#include <string>
#include <string_view>

namespace ostv {

// SHA-256 of a file's bytes as 64 lower-case hexadecimal digits. Throws CannotOpen when the
// file cannot be opened or read.
std::string Sha256HexOfFile(const std::string& path);

// True when `text` is exactly `digits` hexadecimal digits (either case).
bool IsHex(std::string_view text, std::size_t digits);

// The bytes that hexadecimal text stands for; "" when it is no even run of hex digits.
std::string BytesOfHex(std::string_view hex);

// An Ed25519 signature check: `publicKeyHex` is the raw 32-byte key as 64 hex digits,
// `signature` the raw 64 bytes. False for any malformed key or signature.
bool VerifyEd25519(std::string_view publicKeyHex, std::string_view signature, std::string_view message);

}  // namespace ostv
