#pragma once
// --add-profile and --remove-profile: the configuration dialog's presenter driven without a
// window, so that a profile written from a script obeys the same rules as one from the
// dialog (the patch sets in Patches, the address a set fixes, at most 30 profiles, a
// password that ostv.ini can hold, a shard name).
#include <cstdio>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "settings/GameDirectory.h"

namespace ostv {

// `passwordUtf8` is what standard input gave. Print the profile written, or why nothing was,
// and return the exit status.
int AddProfile(const GameDirectory& gameDir, const ProfileArguments& fields, const std::string& passwordUtf8,
               std::FILE* out, std::FILE* err);
int RemoveProfile(const GameDirectory& gameDir, const std::string& selectorUtf8, std::FILE* out, std::FILE* err);

// The first line of standard input, without its line end; asked for without echo when it
// is a terminal. None when there is no standard input to read.
std::optional<std::string> ReadPasswordLine(std::FILE* in, std::FILE* prompt);

}  // namespace ostv
