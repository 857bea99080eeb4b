#pragma once
// The files of a patch set whose key is pinned, as its signed information file lists them in
// [SetFiles] (`<file name>=<SHA-256>`), kept after a verified update in Patches\Verified,
// where no archive can write, so that every launch can check the set's files before it
// installs anything.
#include <optional>
#include <string>
#include <vector>

#include "settings/GameDirectory.h"
#include "settings/IniFile.h"

namespace ostv {

struct SetFileHash {
    std::string name;    // in Patches, found without regard to case
    std::string sha256;  // 64 lower-case hexadecimal digits
};
using SetFileList = std::vector<SetFileHash>;

// [SetFiles] of an information file's bytes; none when it has no such section. Throws Error
// for a line that is no bare file name with a SHA-256.
std::optional<SetFileList> ParseSetFiles(const std::string& infoBytes);

// Patches\Verified\<SET>.sha256, in the format of sha256sum.
std::string VerifiedListPath(const GameDirectory& dir, const std::string& set);
std::optional<SetFileList> ReadVerifiedList(const GameDirectory& dir, const std::string& set);
void WriteVerifiedList(const GameDirectory& dir, const std::string& set, const SetFileList& list);
void RemoveVerifiedList(const GameDirectory& dir, const std::string& set);

// The entry of `list` for `name`, if any.
const SetFileHash* FindSetFile(const SetFileList& list, const std::string& name);

// Why the file in Patches that `entry` names is missing or holds other bytes, or none.
std::optional<std::string> SetFileMismatch(const GameDirectory& dir, const SetFileHash& entry);

// The launch's check of the set `set`: when its key is pinned in ostv.ini and a verified list
// is kept, every file of the list must hold its hash and every file in `filesRead` (names in
// Patches that the launch would read) must be on it. The reason naming the file, or none.
std::optional<std::string> CheckPinnedSetFiles(const GameDirectory& dir, const IniFile& settings,
                                               const std::string& set, const std::vector<std::string>& filesRead);

// The key of ostv.ini's [AutoUpdate] that pins the signing key of `set`.
std::string PinnedKeyName(const std::string& set);

}  // namespace ostv
