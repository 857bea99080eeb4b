/*
 * Reads and writes client files as in-memory models for the mkpatch tests, and builds a game
 * directory that the real launcher runs through. Get and Put move 32-bit values least significant
 * byte first. The indexed pair is an index of 12-byte entries (offset, length, extra) beside a
 * data file. Verdata is a count, then 20-byte records (file id, block id, offset, length, extra),
 * then the packed data. The writers pack data in the order given. Game writes all its files in the
 * constructor, and each Launch clears the message box first, so the lines it returns come from
 * that run alone.
 */
#include "MkpatchFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "launch/Launch.h"

namespace fs = std::filesystem;

namespace ostv::test {

namespace {

// Builds the value from bytes at+3 down to at, so "\x01\x02\x00\x00" gives 0x0201; s.at throws
// std::out_of_range when fewer than four bytes remain.
std::uint32_t Get(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(s.at(at + i));
    return v;
}

// Appends four bytes, least significant first, the inverse of Get.
void Put(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>(v >> (8 * i)));
}

}  // namespace

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::string s;
    // The size comes from seeking to the end, and the string is sized first so one read fills it.
    in.seekg(0, std::ios::end);
    s.resize(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    return s;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    // Parent directories are created so a model can be written to a fresh path inside the
    // temporary tree.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Checked after the write, so a failed open and a failed write both throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::vector<IndexedEntry> ReadIndexed(const std::string& indexPath, const std::string& dataPath)
{
    const std::string index = ReadFile(indexPath);
    const std::string data = ReadFile(dataPath);
    // Each index entry is 12 bytes; integer division drops a trailing partial entry.
    std::vector<IndexedEntry> out(index.size() / 12);
    for (std::size_t e = 0; e < out.size(); ++e) {
        const std::uint32_t offset = Get(index, e * 12);
        // An offset of 0xFFFFFFFF marks an unused entry; its length and extra are still kept so
        // that writing it back reproduces the index bytes.
        out[e].empty = offset == 0xFFFFFFFFu;
        out[e].length = Get(index, e * 12 + 4);
        out[e].extra = Get(index, e * 12 + 8);
        if (!out[e].empty)
            out[e].data = data.substr(offset, out[e].length);
    }
    return out;
}

void WriteIndexed(const std::vector<IndexedEntry>& entries, const std::string& indexPath, const std::string& dataPath)
{
    std::string index, data;
    for (const IndexedEntry& e : entries) {
        // Offsets come from the running data size, so used entries are packed back to back in
        // entry order. An empty entry writes back its stored length, while a used entry's length
        // is its data size.
        Put(index, e.empty ? 0xFFFFFFFFu : static_cast<std::uint32_t>(data.size()));
        Put(index, e.empty ? e.length : static_cast<std::uint32_t>(e.data.size()));
        Put(index, e.extra);
        if (!e.empty)
            data += e.data;
    }
    WriteFile(indexPath, index);
    WriteFile(dataPath, data);
}

std::vector<VerdataBlock> ReadVerdata(const std::string& path)
{
    const std::string s = ReadFile(path);
    // The first four bytes hold the block count; each 20-byte record follows from offset 4.
    std::vector<VerdataBlock> out(Get(s, 0));
    for (std::size_t k = 0; k < out.size(); ++k) {
        const std::size_t at = 4 + k * 20;
        // Record fields are read as file id, block id, offset, length and extra, then placed in
        // member order: fileId, blockId, extra, then the data taken from offset and length.
        out[k] = {Get(s, at), Get(s, at + 4), Get(s, at + 16), s.substr(Get(s, at + 8), Get(s, at + 12))};
    }
    return out;
}

void WriteVerdata(const std::vector<VerdataBlock>& blocks, const std::string& path)
{
    std::string table, data;
    Put(table, static_cast<std::uint32_t>(blocks.size()));
    // Data begins right after the table: with 2 blocks, start is 4 + 2*20 = 44, so the first
    // block's offset is 44 and the second's is 44 plus the first block's size.
    const std::size_t start = 4 + blocks.size() * 20;
    for (const VerdataBlock& b : blocks) {
        Put(table, b.fileId);
        Put(table, b.blockId);
        Put(table, static_cast<std::uint32_t>(start + data.size()));
        Put(table, static_cast<std::uint32_t>(b.data.size()));
        Put(table, b.extra);
        data += b.data;
    }
    WriteFile(path, table + data);
}

void SortByKey(std::vector<VerdataBlock>& blocks)
{
    // A stable sort keeps blocks with equal file and block ids in the order they were given.
    std::stable_sort(blocks.begin(), blocks.end(), [](const VerdataBlock& a, const VerdataBlock& b) {
        return std::pair(a.fileId, a.blockId) < std::pair(b.fileId, b.blockId);
    });
}

Game::Game(const std::string& patchSet)
{
    dir.Write("uo.exe", "not a real program");
    dir.Write("login.cfg", "LoginServer=old\r\n");
    dir.Write("uo.cfg", "AcctID=old\r\n");
    fs::create_directories(dir.Path("Patches/Backup"));
    // dir.Root() is joined straight to uo.exe, so the root must end in a separator.
    dir.Write("ostv.ini", "[Clients]\r\nClient#0Account=hero\r\nClient#0Client=" + dir.Root() +
                              "uo.exe\r\nClient#0Patch=" + patchSet +
                              "\r\nClient#0Shard=Home\r\nClient#0IP=home.example,2593\r\nClient#0PW=x\r\n");
}

std::vector<std::string> Game::Launch()
{
    box.Clear();
    // Settings are reopened on each launch, so edits made to ostv.ini between launches are seen.
    IniFile settings(dir.Root() + "ostv.ini");
    // Every callback here answers false or does nothing, which is how the launch runs without an
    // update or a client start.
    Launcher launcher{LaunchEnvironment{
        GameDirectory(dir.Root()), settings, progress, [](IniFile&, const PatchSetUpdate&) { return false; }, [] { return false; },
        [](const std::string&) {}}};
    // Runs profile 0, the only profile the constructor writes.
    launcher.Run(0);
    return box.Lines();
}

}  // namespace ostv::test
