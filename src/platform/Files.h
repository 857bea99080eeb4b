#pragma once
// File operations on paths as the program forms them; every name is found without regard
// to case (Locate). Expected failures come back as results, not exceptions.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostv {

bool PathExists(const std::string& path);
bool FileExists(const std::string& path);       // a file, not a directory
bool DirectoryExists(const std::string& path);
std::optional<std::uint64_t> FileSize(const std::string& path);  // none for a missing file
bool CreateDirectory(const std::string& path);  // true when it exists afterwards
bool RemoveFile(const std::string& path);       // true when it is gone afterwards

// Windows: another program holds the file open, so it can be neither replaced nor removed.
// POSIX: never (a rename replaces an open file; its readers keep the old one).
bool FileInUse(const std::string& path);

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;
    bool isHidden = false;  // POSIX: a leading dot
};
std::vector<DirectoryEntry> ListDirectory(const std::string& path);

// Whole-file copy that replaces `to` in one rename: a failed copy leaves `to` as it was.
// A new target takes the source's permissions, an existing one keeps its own.
bool CopyFileReplacing(const std::string& from, const std::string& to);

// Makes a file plain and writable: no read-only, hidden or system attribute on Windows,
// read and write for its owner on POSIX. False when it is no file or cannot be changed.
bool ResetFileAttributes(const std::string& path);

// Reads a whole file; none when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace ostv
