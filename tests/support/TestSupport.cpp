/*
 * Provides fixtures that give each test its own scratch directory and a file this process cannot
 * read. TempDir makes a uniquely named directory under the system temp path and resolves relative
 * names against it with either slash. Its destructor restores owner permissions through the tree
 * before deleting it, so files left read-only still go. UnreadableFile holds its restriction only
 * while it lives, and its destructor reverses its constructor's steps.
 */
#include "TestSupport.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;

namespace ostv::test {

TempDir::TempDir()
{
    std::random_device rd;
    const fs::path base = fs::temp_directory_path();
    // create_directory returns false when the name already exists, so the loop draws new random
    // numbers until it makes a directory of its own.
    for (;;) {
        const fs::path p = base / ("ostv-test-" + std::to_string(rd()) + std::to_string(rd()));
        if (fs::create_directory(p)) {
            // The trailing separator lets callers append names to Root() directly, as Root() +
            // "ostv.ini".
            root_ = p.string() + static_cast<char>(fs::path::preferred_separator);
            return;
        }
    }
}

TempDir::~TempDir()
{
    // The error_code overloads keep the destructor from throwing; an iteration error just ends the
    // walk, and remove_all still runs.
    std::error_code ec;
    // Tests make files read-only; give them back before removing.
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(root_, ec);
}

fs::path TempDir::Path(std::string_view rel) const
{
    // On POSIX a '\' would otherwise become part of a file name, so Windows-style test paths are
    // rewritten to resolve the same on every platform.
    std::string r(rel);
    for (char& c : r)
        if (c == '\\')
            c = '/';
    return fs::path(root_) / r;
}

void TempDir::Write(std::string_view rel, std::string_view bytes) const
{
    const fs::path p = Path(rel);
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + p.string());
}

std::string TempDir::Read(std::string_view rel) const
{
    std::ifstream in(Path(rel), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + Path(rel).string());
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool TempDir::Exists(std::string_view rel) const { return fs::exists(Path(rel)); }

// Checks one component at a time from the root against the names a directory listing returns,
// compared exactly. A case-insensitive filesystem therefore cannot match a differently cased name.
// An iteration error counts as not found.
bool TempDir::ExistsAsSpelled(std::string_view rel) const
{
    fs::path dir = root_;
    for (const fs::path& part : Path(rel).lexically_relative(root_)) {
        std::error_code ec;
        bool found = false;
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end && !found; it.increment(ec))
            found = it->path().filename().native() == part.native();
        if (!found)
            return false;
        dir /= part;
    }
    return true;
}

UnreadableFile::UnreadableFile(const fs::path& path) : path_(path)
{
#ifdef _WIN32
    handle_ = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot hold " + path.string());
#else
    // Root passes permission checks, so for uid 0 the effective user becomes 65534, and the parent
    // directory is opened to all so that user can still reach it.
    fs::permissions(path, fs::perms::none);
    if (::geteuid() == 0) {
        fs::permissions(path.parent_path(), fs::perms::all);
        if (::seteuid(65534) != 0)
            throw std::runtime_error("cannot become nobody");
        asNobody_ = true;
    }
#endif
}

UnreadableFile::~UnreadableFile()
{
#ifdef _WIN32
    ::CloseHandle(handle_);
#else
    // Returning to uid 0 comes first, because the mode is then restored to owner read and write.
    if (asNobody_ && ::seteuid(0) != 0)
        std::abort();  // the rest of the tests would run as nobody
    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write);
#endif
}

}  // namespace ostv::test
