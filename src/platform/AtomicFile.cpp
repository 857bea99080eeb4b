#include "platform/AtomicFile.h"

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
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace ostv {

namespace {

std::string TempSuffix()
{
    static std::mt19937_64 rng{std::random_device{}()};
    static const char* digits = "0123456789abcdef";
    std::string s;
    std::uint64_t v = rng();
    for (int i = 0; i < 12; ++i, v >>= 4)
        s.push_back(digits[v & 15]);
    return s;
}

}  // namespace

AtomicFile::AtomicFile(std::string formedPath, unsigned newFileMode)
    : formed_(std::move(formedPath)), target_(Locate(formed_)), mode_(newFileMode)
{
    std::error_code ec;
#ifndef _WIN32
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0)
        mode_ = st.st_mode & 07777;
#endif
    const fs::path dir = target_.has_parent_path() ? target_.parent_path() : fs::path(".");
    for (int attempt = 0; attempt < 16 && !file_; ++attempt) {
        // A leading dot keeps a left-over temporary out of every listing the program makes.
        fs::path name(".");
        name += target_.filename();
        name += ".ostv-" + TempSuffix();
        temp_ = dir / name;
#ifdef _WIN32
        // Wide names: the path came from the ANSI code page and must go back to it unchanged.
        const HANDLE h = ::CreateFileW(temp_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            if (::GetLastError() != ERROR_FILE_EXISTS && ::GetLastError() != ERROR_ALREADY_EXISTS)
                break;
            continue;
        }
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
    if (size != 0 && std::fwrite(data, 1, size, file_) != size)
        throw UnableToWrite(formed_);
    written_ += size;
}

void AtomicFile::Commit()
{
    if (!file_)
        throw UnableToWrite(formed_);
    bool ok = std::fflush(file_) == 0;
#ifndef _WIN32
    ok = ok && ::fchmod(::fileno(file_), static_cast<mode_t>(mode_)) == 0;
#endif
    ok = (std::fclose(file_) == 0) && ok;
    file_ = nullptr;
    std::error_code ec;
#ifdef _WIN32
    // An existing target keeps its attributes (hidden, say), as its permissions on POSIX.
    const DWORD attributes = ::GetFileAttributesW(target_.c_str());
    if (ok && attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        ::SetFileAttributesW(temp_.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    // Like rename on POSIX: the target is replaced in one step or stays as it was.
    if (ok && !::MoveFileExW(temp_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        ec.assign(static_cast<int>(::GetLastError()), std::system_category());
#else
    if (ok)
        fs::rename(temp_, target_, ec);
#endif
    if (!ok || ec) {
        Discard();
        throw UnableToWrite(formed_);
    }
    committed_ = true;
}

}  // namespace ostv
