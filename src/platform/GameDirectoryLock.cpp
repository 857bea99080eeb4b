#include "platform/GameDirectoryLock.h"

#include "platform/Error.h"
#include "platform/Paths.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace ostv {

namespace {
constexpr std::intptr_t kNone = -1;
}

std::optional<GameDirectoryLock> GameDirectoryLock::TryAcquire(const std::string& dir)
{
    const std::string formed = JoinPath(dir, kLockFileName);
    const auto path = Locate(formed);
#ifdef _WIN32
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw CannotCreate(formed);
    OVERLAPPED whole{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        CloseHandle(h);
        return std::nullopt;
    }
    return GameDirectoryLock(reinterpret_cast<std::intptr_t>(h));
#else
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        throw CannotCreate(formed);
    // flock belongs to the open file, so a second holder in this process is refused too.
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return std::nullopt;
        throw CannotCreate(formed);
    }
    return GameDirectoryLock(fd);
#endif
}

GameDirectoryLock::GameDirectoryLock(GameDirectoryLock&& other) noexcept : handle_(other.handle_)
{
    other.handle_ = kNone;
}

GameDirectoryLock::~GameDirectoryLock()
{
    if (handle_ == kNone)
        return;
#ifdef _WIN32
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
#else
    ::close(static_cast<int>(handle_));
#endif
}

}  // namespace ostv
