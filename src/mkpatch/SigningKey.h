#pragma once
// The shard operator's Ed25519 key: made by `keygen`, used by `publish --sign` to sign the
// update information file that players check against the key they pinned.
#include <string>
#include <string_view>

namespace ostv::mkpatch {

inline constexpr const char* kPrivateKeyFile = "ostv-signing.key";
inline constexpr const char* kPublicKeyFile = "ostv-signing.pub";

class SigningKey {
public:
    static SigningKey Generate();
    // Throws ostv::Error naming the file and the fault.
    static SigningKey Read(const std::string& path);

    // 64 lower-case hexadecimal digits, as `PublicKey` of the information file carries it.
    std::string PublicKeyHex() const;
    // The detached signature, 64 raw bytes.
    std::string Sign(std::string_view message) const;
    // The private key file's text.
    std::string PrivateKeyText() const;

private:
    explicit SigningKey(std::string secret) : secret_(std::move(secret)) {}
    std::string secret_;  // libsodium's 64 bytes: the seed, then the public key
};

// `keygen --out DIR`: the private key file (owner-only) and the public key file in DIR,
// created when missing; never replaces a key. Throws ostv::Error.
void GenerateKeyFiles(const std::string& outDir, std::ostream& log);

// Lower-case hexadecimal digits of bytes.
std::string HexOf(std::string_view bytes);

}  // namespace ostv::mkpatch
