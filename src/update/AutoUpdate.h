#pragma once
// Front door of the auto-update: fetch and unpack newer patch archives of a patch set.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "progress/Progress.h"
#include "settings/GameDirectory.h"
#include "settings/IniFile.h"
#include "settings/PatchSet.h"
#include "update/Stop.h"

namespace ostv {

struct UpdateEnvironment {
    GameDirectory dir;
    // ostv.ini: [Connection] UseProxy, Proxy, Port, StallSeconds, MinimumSpeed; the pinned
    // signing keys in [AutoUpdate] <SET>PublicKey, written at a set's first signed update.
    IniFile& settings;
    const Progress& progress;
    std::function<void()> pump;      // keeps the window live between network polls
    // Bounds of the name lookup and of connecting, each on its own; tests shorten them.
    std::chrono::milliseconds lookupTimeout{10000};
    std::chrono::milliseconds connectTimeout{10000};
    // Asked after every pump; true ends the update at once with UpdateStopped, without
    // unpacking or recording anything more.
    StopCheck stopRequested{};
};

// The bounds of the update's files. The archive bound is `MaxArchiveSize` (bytes) in
// [AutoUpdate] of the patch set file, else of the information file, else this default; an
// announced `BaseDataFileSize` / `DatafileSize` bounds its archive exactly.
inline constexpr std::uint64_t kMaxInformationFileSize = 64 * 1024;
inline constexpr std::uint64_t kDefaultMaxArchiveSize = std::uint64_t{2} << 30;

// Runs the whole update phase for the open patch set file, whose update keys the launch read
// as `update`, and returns the update failure flag (true when an archive failed its check or
// failed to unpack). A failed transfer, a refused signature and a stop throw ostv::Error.
bool RunAutoUpdate(const UpdateEnvironment& env, IniFile& patchSet, const PatchSetUpdate& update);

}  // namespace ostv
