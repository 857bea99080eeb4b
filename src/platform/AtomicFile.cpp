/*
 * Writes a file under a temporary name beside its target and renames it over the target on Commit.
 * The temporary is made with exclusive creation, retrying on a name clash. It is written through a
 * stdio stream with a 1 MiB buffer; on POSIX, large writes go straight to the descriptor.
 * `written_` counts the bytes, so Rewrite can patch earlier bytes and return to the end. A failed
 * Commit, or destruction without Commit, removes the temporary and leaves the target untouched.
 * RemoveStaleTemporariesIn finds leftovers by the same name pattern.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <random>
#include <system_error>

#include "platform/Error.h"
#include "platform/Paths.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#ifdef __linux__
#include <linux/falloc.h>
#endif
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace ostv {

namespace {

constexpr std::string_view kTemporaryMark = ".ostv-";
constexpr std::size_t kTemporaryDigits = 12;

std::string TempSuffix()
{
    // Files are written from more than one thread at a time.
    thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string s;
    // One 64-bit draw supplies the digits, lowest nibble first, and only its low 48 bits are used;
    // a value ending in 0xa3 gives a name starting "3a".
    std::uint64_t v = rng();
    for (std::size_t i = 0; i < kTemporaryDigits; ++i, v >>= 4)
        s.push_back(digits[v & 15]);
    return s;
}

template <typename Char>
bool MatchesTemporary(const std::basic_string<Char>& name)
{
    // "." + a name of at least one character + ".ostv-" + the digits.
    const std::size_t tail = kTemporaryMark.size() + kTemporaryDigits;
    // The shortest name that matches is ".x.ostv-" plus 12 digits, 20 characters in all.
    if (name.size() < 2 + tail || name.front() != Char('.'))
        return false;
    const std::size_t mark = name.size() - tail;
    for (std::size_t i = 0; i < kTemporaryMark.size(); ++i)
        if (name[mark + i] != Char(kTemporaryMark[i]))
            return false;
    for (std::size_t i = mark + kTemporaryMark.size(); i < name.size(); ++i) {
        const Char c = name[i];
        // Only lowercase hexadecimal digits are accepted, the form TempSuffix writes.
        if (!((c >= Char('0') && c <= Char('9')) || (c >= Char('a') && c <= Char('f'))))
            return false;
    }
    return true;
}

}  // namespace

fs::path TemporaryPathFor(const fs::path& target)
{
    // A bare file name gets the current directory, so the temporary is always in the target's
    // directory and Commit renames within one directory.
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // A leading dot keeps a left-over temporary out of every listing the program makes.
    fs::path name(".");
    name += target.filename();
    name += std::string(kTemporaryMark) + TempSuffix();
    return dir / name;
}

bool IsTemporaryName(const fs::path& fileName) { return MatchesTemporary(fileName.filename().native()); }

std::size_t RemoveStaleTemporariesIn(const std::string& folder)
{
    std::size_t removed = 0;
    std::error_code ec;
    const fs::path dir = Locate(folder);
    // A directory that cannot be opened or read ends the loop quietly, and the count so far is
    // returned.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code ec2;
        // A non-regular entry with a matching name is left alone.
        if (!IsTemporaryName(it->path()) || !it->is_regular_file(ec2))
            continue;
#ifdef _WIN32
        ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
        // On Windows the attributes are first reset to normal, since a read-only file cannot be
        // deleted there.
        if (fs::remove(it->path(), ec2))
            ++removed;
    }
    return removed;
}

bool IsWriteProtected(const fs::path& path)
{
#ifdef _WIN32
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
#else
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // A file with no write bits counts even when access() would succeed, as it does for root; a
    // path that stat cannot read counts as not protected.
    return (st.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0;
#endif
}

AtomicFile::AtomicFile(std::string formedPath, unsigned newFileMode)
    : formed_(std::move(formedPath)), target_(Locate(formed_)), mode_(newFileMode)
{
    std::error_code ec;
#ifndef _WIN32
    struct stat st {};
    // The existing target's bits, setuid and sticky bits included, are kept for fchmod at Commit;
    // the temporary stays 0600 until then.
    if (::stat(target_.c_str(), &st) == 0)
        mode_ = st.st_mode & 07777;
#endif
    // Each attempt draws a fresh name; only a clash with an existing file retries, and any other
    // error stops at once.
    for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
        temp_ = TemporaryPathFor(target_);
#ifdef _WIN32
        // Wide names: the path came from the ANSI code page and must go back to it unchanged.
        const HANDLE h = ::CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
                break;
            continue;
        }
        // Once opened this way, the descriptor owns the handle and the stream owns the descriptor,
        // so each failure branch closes only what exists.
        const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
        if (fd < 0) {
            ::CloseHandle(h);
            fs::remove(temp_, ec);
            break;
        }
        file_ = ::_fdopen(fd, "wb");
        if (!file_) {
            ::_close(fd);
            fs::remove(temp_, ec);
            break;
        }
#else
        // O_EXCL never opens a file that another run has already made, and 0600 keeps it private
        // until Commit.
        const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST)
                break;
            continue;
        }
        file_ = ::fdopen(fd, "wb");
        if (!file_) {
            ::close(fd);
            fs::remove(temp_, ec);
            break;
        }
#endif
    }
    if (!file_)
        throw CannotCreate(formed_);
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

AtomicFile::~AtomicFile()
{
    if (!committed_)
        Discard();
}

void AtomicFile::Discard() noexcept
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    std::error_code ec;
    if (!temp_.empty())
        fs::remove(temp_, ec);
}

void AtomicFile::Write(const void* data, std::size_t size)
{
    if (!file_)
        throw UnableToWrite(formed_);
#ifndef _WIN32
    // A caller's own large buffer goes straight to the file: through the stream's buffer it
    // would be copied once more and cut into pieces that no longer start at page boundaries.
    if (size >= kDirectWrite) {
        // Flushed first, so bytes still in the stream's buffer reach the file before these.
        if (std::fflush(file_) != 0)
            throw UnableToWrite(formed_);
        const int fd = ::fileno(file_);
        for (const char* at = static_cast<const char*>(data); size != 0;) {
            const ssize_t n = ::write(fd, at, size);
            // An interrupted call is retried, and a short write continues from where it stopped.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                throw UnableToWrite(formed_);
            at += n;
            size -= static_cast<std::size_t>(n);
            written_ += static_cast<std::size_t>(n);
        }
        return;
    }
#endif
    if (size != 0 && std::fwrite(data, 1, size, file_) != size)
        throw UnableToWrite(formed_);
    written_ += size;
}

void AtomicFile::Preallocate(std::uint64_t size) noexcept
{
#ifdef __linux__
    // FALLOC_FL_KEEP_SIZE reserves space past the current end without changing the file's size;
    // the result is ignored since this is only a hint.
    if (file_ && size > written_)
        ::fallocate(::fileno(file_), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(written_),
                    static_cast<off_t>(size - written_));
#else
    (void)size;
#endif
}

void AtomicFile::Rewrite(std::uint64_t position, const void* data, std::size_t size)
{
    // Only bytes already written can be replaced: position 4 with size 16 needs `written_` of at
    // least 20.
    if (!file_ || position > written_ || size > written_ - position)
        throw UnableToWrite(formed_);
#ifdef _WIN32
    const auto seek = [this](std::uint64_t at) { return ::_fseeki64(file_, static_cast<__int64>(at), SEEK_SET) == 0; };
#else
    const auto seek = [this](std::uint64_t at) { return ::fseeko(file_, static_cast<off_t>(at), SEEK_SET) == 0; };
#endif
    // The final seek back to `written_` makes the next Write append.
    if (!seek(position) || (size != 0 && std::fwrite(data, 1, size, file_) != size) || !seek(written_))
        throw UnableToWrite(formed_);
}

void AtomicFile::Commit()
{
    if (!file_)
        throw UnableToWrite(formed_);
    // fclose runs even when flushing failed, so the stream is always released and any failure is
    // still reported.
    bool ok = std::fflush(file_) == 0;
#ifndef _WIN32
    // Applied before closing, so the file gets its final mode while the temporary still has its
    // private one.
    ok = ok && ::fchmod(::fileno(file_), static_cast<mode_t>(mode_)) == 0;
#endif
    ok = (std::fclose(file_) == 0) && ok;
    // Cleared so that Discard does not close the stream again.
    file_ = nullptr;
    std::error_code ec;
#ifdef _WIN32
    // An existing target keeps its attributes (hidden, say), as its permissions on POSIX; a
    // new one is a plain file, not the hidden temporary.
    DWORD attributes = ::GetFileAttributesW(target_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        attributes = FILE_ATTRIBUTE_NORMAL;
    // The new content is not made read-only, and an attribute set emptied by that becomes
    // FILE_ATTRIBUTE_NORMAL.
    attributes &= ~FILE_ATTRIBUTE_READONLY;
    if (ok)
        ok = ::SetFileAttributesW(temp_.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL) != 0;
    // Like rename on POSIX: the target is replaced in one step or stays as it was.
    if (ok && !::MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ec.assign(static_cast<int>(::GetLastError()), std::system_category());
#else
    if (ok)
        fs::rename(temp_, target_, ec);
#endif
    // The temporary is removed, and the target keeps its old content.
    if (!ok || ec) {
        Discard();
        throw UnableToWrite(formed_);
    }
    // Keeps the destructor from calling Discard on a temporary that has become the target.
    committed_ = true;
}

}  // namespace ostv
