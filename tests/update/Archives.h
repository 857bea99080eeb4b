#pragma once
// Building ZIP archives for the tests: with the zip tool from files on disk, or entry by
// entry with Python's zipfile where the tool would refuse (unsafe names, links).
#include <cstdint>
#include <string>
#include <vector>

namespace ostv::test {

struct ArchiveFile {
    std::string path;  // relative, '/' separated
    std::string bytes;
};

// Writes the files under `scratchDir` and packs them with `zip -r` into `archive`.
void ZipWithTool(const std::string& scratchDir, const std::string& archive, const std::vector<ArchiveFile>& files);

struct RawEntry {
    std::string name;        // stored exactly so
    std::string bytes;       // ASCII
    std::uint64_t repeat = 1;  // bytes repeated this often
    std::uint32_t unixMode = 0;  // with a file type bit (e.g. 0120777 for a link) when set
    bool stored = false;     // no compression
};

void ZipWithPython(const std::string& archive, const std::vector<RawEntry>& entries);

}  // namespace ostv::test
