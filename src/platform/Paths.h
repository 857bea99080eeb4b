#pragma once
// Paths as the program forms them (application directory + the spelling the program uses,
// e.g. "Patches\Backup\map0.mul") and their lookup without regard to letter case.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace ostv {

// The process's current directory, ending in the native separator.
std::string ApplicationDirectory();

// dir + rel, with both kinds of separator in rel turned into the native one.
std::string JoinPath(const std::string& dir, std::string_view rel);

// ASCII letters only: the names the program spells are plain ASCII, and other bytes of a
// file name are not letters in any one code page we could know on POSIX.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToUpperAscii(std::string s);
std::string ToLowerAscii(std::string s);

// The file system path that `path` names when every component is matched without regard to
// case. Components that exist keep their spelling on disk; the first missing one and all
// after it keep the program's spelling, so a file created there gets a sensible name.
std::filesystem::path Locate(const std::string& path);

// A path's name in the program's 8-bit bytes (Windows: the ANSI code page, where
// path::string() would give UTF-8), and fopen by that path (Windows: by its wide name).
std::string PathBytes(const std::filesystem::path& path);
std::FILE* OpenFile(const std::filesystem::path& path, const char* mode);

}  // namespace ostv
