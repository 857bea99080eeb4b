#pragma once
// One launch at a time in a game directory, across processes: a window on one display, a
// window on another and a command-line launch all take the same lock file, which exists only
// while it is held. The operating system drops the lock when its holder ends, however it
// ends.
#include <cstdint>
#include <optional>
#include <string>

namespace ostv {

inline constexpr const char* kLockFileName = "ostv.lock";

class GameDirectoryLock {
public:
    // The lock held on the game directory's `lockFile` (GameDirectory::LockFile()), or none
    // while another holder has it. Throws "Cannot create file %s" when it cannot be made.
    static std::optional<GameDirectoryLock> TryAcquire(const std::string& lockFile);

    GameDirectoryLock(GameDirectoryLock&& other) noexcept;
    GameDirectoryLock& operator=(GameDirectoryLock&&) = delete;
    GameDirectoryLock(const GameDirectoryLock&) = delete;
    ~GameDirectoryLock();

private:
    GameDirectoryLock(std::intptr_t handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    std::intptr_t handle_;
    std::string path_;
};

}  // namespace ostv
