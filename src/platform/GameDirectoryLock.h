#pragma once
// One launch at a time in a game directory, across processes: a window on one display, a
// window on another and a command-line launch all take the same lock file. The operating
// system drops the lock when its holder ends, however it ends.
#include <cstdint>
#include <optional>
#include <string>

namespace ostv {

inline constexpr const char* kLockFileName = "ostv.lock";

class GameDirectoryLock {
public:
    // The lock of `dir` (ending in a separator), or none while another holder has it.
    // Throws "Cannot create file %s" when the lock file cannot be made.
    static std::optional<GameDirectoryLock> TryAcquire(const std::string& dir);

    GameDirectoryLock(GameDirectoryLock&& other) noexcept;
    GameDirectoryLock& operator=(GameDirectoryLock&&) = delete;
    GameDirectoryLock(const GameDirectoryLock&) = delete;
    ~GameDirectoryLock();

private:
    explicit GameDirectoryLock(std::intptr_t handle) : handle_(handle) {}
    std::intptr_t handle_;
};

}  // namespace ostv
