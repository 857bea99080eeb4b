/*
 * Wraps std::filesystem and, on Windows, Win32 calls behind the string paths the program forms;
 * every function except the Windows branch of ListDirectory resolves its path through Locate
 * first. Failures come back as false, empty or nullopt through the error_code overloads rather
 * than as exceptions. CopyFileReplacing writes a complete copy under another name and then puts it
 * in place of the target: on Windows with CopyFileW and MoveFileExW, elsewhere through AtomicFile.
 */
#include "platform/Files.h"

#include <cstdio>
#include <fstream>
#include <system_error>

#include "platform/AtomicFile.h"
#include "platform/Error.h"
#include "platform/Paths.h"

#ifdef _WIN32
#include <windows.h>
#undef CreateDirectory  // ours, not the Win32 macro
#else
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace ostv {

bool PathExists(const std::string& path)
{
    std::error_code ec;
    // With the error_code overload, a path whose status cannot be read, for instance for lack of
    // permission, reports false instead of throwing.
    return fs::exists(Locate(path), ec);
}

bool FileExists(const std::string& path)
{
    std::error_code ec;
    // When status fails, st holds no existing type, so the test below gives false.
    const auto st = fs::status(Locate(path), ec);
    return fs::exists(st) && !fs::is_directory(st);
}

bool DirectoryExists(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(Locate(path), ec);
}

std::optional<std::uint64_t> FileSize(const std::string& path)
{
    std::error_code ec;
    const fs::path p = Locate(path);
    // Symbolic links are followed; a directory, device or missing path gives nullopt before
    // file_size is asked.
    if (!fs::is_regular_file(p, ec))
        return std::nullopt;
    const auto size = fs::file_size(p, ec);
    if (ec)
        return std::nullopt;
    return size;
}

bool CreateDirectory(const std::string& path)
{
    std::error_code ec;
    const fs::path p = Locate(path);
    // The error is ignored and the result judged by what is there afterwards, so an existing
    // directory counts as success; missing parent directories are not created.
    fs::create_directory(p, ec);
    return fs::is_directory(p, ec);
}

bool RemoveFile(const std::string& path)
{
    std::error_code ec;
    const fs::path p = Locate(path);
    // fs::remove would also delete an empty directory, so directories are refused first.
    if (fs::is_directory(p, ec))
        return false;
    fs::remove(p, ec);
    // symlink_status does not follow links, so a link that is still there counts as not removed; a
    // path that was missing from the start gives true.
    return !fs::exists(fs::symlink_status(p, ec));
}

bool FileInUse(const std::string& path)
{
#ifdef _WIN32
    // A program that has the file open without sharing its deletion keeps us from renaming
    // over it; asking for the file to ourselves alone finds any program that has it open.
    const HANDLE h = ::CreateFileW(Locate(path).c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return false;
    }
    // Any other failure, such as a missing file or denied access, is not taken as use by another
    // program.
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
#else
    (void)path;
    return false;
#endif
}

std::vector<DirectoryEntry> ListDirectory(const std::string& path)
{
    std::vector<DirectoryEntry> out;
#ifdef _WIN32
    // The ANSI functions hand back the names as the program spells them (8-bit bytes).
    std::string pattern = path;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/')
        pattern.push_back('\\');
    pattern += '*';
    WIN32_FIND_DATAA data;
    const HANDLE h = ::FindFirstFileA(pattern.c_str(), &data);
    // A missing or unreadable directory gives the same empty list as an empty one.
    if (h == INVALID_HANDLE_VALUE)
        return out;
    do {
        const std::string name = data.cFileName;
        if (name == "." || name == "..")
            continue;
        DirectoryEntry e;
        e.name = name;
        e.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        e.isHidden = (data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        out.push_back(std::move(e));
    } while (::FindNextFileA(h, &data));
    ::FindClose(h);
    return out;
#else
    std::error_code ec;
    // The loop stops at the first iteration error and returns the entries gathered so far.
    for (fs::directory_iterator it(Locate(path), ec), end; !ec && it != end; it.increment(ec)) {
        DirectoryEntry e;
        e.name = it->path().filename().string();
        std::error_code ec2;
        // An entry whose type cannot be read counts as no directory, without ending the listing.
        e.isDirectory = it->is_directory(ec2);
        e.isHidden = !e.name.empty() && e.name.front() == '.';
        out.push_back(std::move(e));
    }
    return out;
#endif
}

#ifdef _WIN32
bool CopyFileReplacing(const std::string& from, const std::string& to)
{
    const fs::path src = Locate(from);
    const fs::path dst = Locate(to);
    const DWORD srcAttributes = ::GetFileAttributesW(src.c_str());
    const DWORD dstAttributes = ::GetFileAttributesW(dst.c_str());
    if (srcAttributes == INVALID_FILE_ATTRIBUTES || (srcAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    if (dstAttributes != INVALID_FILE_ATTRIBUTES && (dstAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;

    // CopyFile into a fresh hidden name beside the target, then one rename over it.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const fs::path temp = TemporaryPathFor(dst);
        // With TRUE, CopyFileW refuses an existing name; ERROR_FILE_EXISTS leads to another
        // TemporaryPathFor name, up to 16 attempts in all.
        if (!::CopyFileW(src.c_str(), temp.c_str(), TRUE)) {
            if (::GetLastError() == ERROR_FILE_EXISTS)
                continue;
            return false;
        }
        ::SetFileAttributesW(temp.c_str(), srcAttributes | FILE_ATTRIBUTE_HIDDEN);
        // An existing target keeps its attributes, a new one takes the source's (as CopyFile).
        const DWORD wanted = dstAttributes != INVALID_FILE_ATTRIBUTES ? dstAttributes : srcAttributes;
        // A zero attribute set is written as FILE_ATTRIBUTE_NORMAL, which also clears the hidden
        // flag set just before.
        bool ok = ::SetFileAttributesW(temp.c_str(), wanted ? wanted : FILE_ATTRIBUTE_NORMAL) != 0;
        // MOVEFILE_WRITE_THROUGH makes the call return only once the move has been flushed to
        // disk.
        ok = ok && ::MoveFileExW(temp.c_str(), dst.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        // Attributes are cleared first so that a read-only temporary copy can still be deleted.
        if (!ok) {
            ::SetFileAttributesW(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(temp.c_str());
        }
        return ok;
    }
    return false;
}
#else
bool CopyFileReplacing(const std::string& from, const std::string& to)
{
    const fs::path src = Locate(from);
    std::error_code ec;
    if (!fs::is_regular_file(src, ec))
        return false;
    // 0644 is used when stat fails; the 0777 mask keeps only the permission bits, so a source mode
    // of 0100755 gives 0755.
    unsigned mode = 0644;
#ifndef _WIN32
    struct stat st {};
    if (::stat(src.c_str(), &st) == 0)
        mode = st.st_mode & 0777;
#endif
    try {
        std::ifstream in(src, std::ios::binary);
        if (!in)
            return false;
        AtomicFile out(to, mode);
        std::string buffer(1 << 20, '\0');
        // The last read ends short and sets eof and fail, but gcount still holds its bytes, so
        // they are written before the loop stops.
        while (in) {
            in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto got = in.gcount();
            if (got > 0)
                out.Write(buffer.data(), static_cast<std::size_t>(got));
        }
        // bad() tells a read error from the normal end of the file; leaving here returns without
        // calling Commit.
        if (in.bad())
            return false;
        out.Commit();
        return true;
    } catch (const Error&) {
        return false;
    }
}
#endif

bool ResetFileAttributes(const std::string& path)
{
    const fs::path p = Locate(path);
    std::error_code ec;
    if (!fs::is_regular_file(p, ec))
        return false;
#ifdef _WIN32
    return ::SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL) != 0;
#else
    // perm_options::add keeps every existing bit and only adds owner read and write.
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    return !ec;
#endif
}

std::optional<std::string> ReadWholeFile(const std::string& path)
{
    const fs::path p = Locate(path);
    std::error_code ec;
    if (!fs::is_regular_file(p, ec))
        return std::nullopt;
    std::FILE* f = OpenFile(p, "rb");
    if (!f)
        return std::nullopt;
    std::string data;
    char buffer[1 << 16];
    std::size_t got;
    // fread gives 0 both at the end and on a read error, so ferror is checked after the loop to
    // tell them apart.
    while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.append(buffer, got);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return std::nullopt;
    return data;
}

}  // namespace ostv
