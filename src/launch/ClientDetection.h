#pragma once
// The window checks of a launch and of start-up: the game client's windows and the other
// instance of this program.
#include <cstdint>
#include <functional>
#include <string>

#include "progress/Progress.h"

namespace ostv {

inline constexpr const char* kClientWindowClass = "Ultima Online";
inline constexpr const char* kApplicationTitle = "Ostrevan";

// True when a window of class exactly "Ultima Online" exists, on the desktop or (Linux) among
// the windows of Wine's programs in our Wine prefix; reports System_TheUOClientMustClosed
// once for each such window. Throws Error when Wine's windows cannot be listed.
bool IsClientRunning(const Progress& progress);

// Adds the instance windows (title "Ostrevan", class "TApplication") now open to the
// process-wide count, which is never reset, and returns the count.
int CountInstances();

// Brings every instance window other than `ownHandle` to the front.
void ActivateOtherInstance(std::uint64_t ownHandle);

// The start-up rule: with exactly two instances, activate the other one and return true
// (this one then ends). Any other count returns false.
bool GiveWayToOtherInstance(std::uint64_t ownHandle);

// Client start: a file (not a directory) at the stored path is opened through the shell;
// otherwise Patch_ClientNotFound. `shellOpen` carries out the start; an Error it throws (the
// start could not happen) ends the launch with the files already written.
void StartClient(const std::string& clientPath, const Progress& progress,
                 const std::function<void(const std::string&)>& shellOpen);

}  // namespace ostv
