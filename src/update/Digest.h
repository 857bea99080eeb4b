#pragma once
// SHA-256 of a file, for the hash keys of the update information file.
#include <string>

namespace ostv {

// 64 lower-case hexadecimal digits. Throws CannotOpen when the file cannot be read.
std::string Sha256HexOfFile(const std::string& path);

}  // namespace ostv
