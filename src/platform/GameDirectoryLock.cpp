#include "platform/GameDirectoryLock.h"

#include "platform/Error.h"
#include "platform/Paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ostv {

namespace {
constexpr std::intptr_t kNone = -1;
}

// The lock file exists only while it is held, so a launch leaves no trace in the game
// directory.
std::optional<GameDirectoryLock> GameDirectoryLock::TryAcquire(const std::string& lockFile)
{
    const std::string& formed = lockFile;
    const auto path = Locate(formed);
#ifdef _WIN32
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw CannotCreate(formed);
    OVERLAPPED whole{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        CloseHandle(h);
        return std::nullopt;
    }
    return GameDirectoryLock(reinterpret_cast<std::intptr_t>(h), path.string());
#else
    for (;;) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            throw CannotCreate(formed);
        // flock belongs to the open file, so a second holder in this process is refused too.
        int locked;
        while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        if (locked != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return std::nullopt;
            throw CannotCreate(formed);
        }
        // The holder before us may have removed the file between our open and our lock:
        // then we hold a lock on a file nobody else can find, and must take the new one.
        struct stat opened {}, named {};
        if (::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
            opened.st_ino == named.st_ino)
            return GameDirectoryLock(fd, path.string());
        ::close(fd);
    }
#endif
}

GameDirectoryLock::GameDirectoryLock(GameDirectoryLock&& other) noexcept
    : handle_(other.handle_), path_(std::move(other.path_))
{
    other.handle_ = kNone;
}

GameDirectoryLock::~GameDirectoryLock()
{
    if (handle_ == kNone)
        return;
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(handle_));  // deletes the file with the last handle
#else
    ::unlink(path_.c_str());  // still held: nobody can lock the file in between
    ::close(static_cast<int>(handle_));
#endif
}

}  // namespace ostv
