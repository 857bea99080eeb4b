/*
 * Forms the path of each of the program's files by joining a relative name onto the game directory
 * root with JoinPath, and it clears stale temporaries from the folders the program writes to. The
 * folder names are fixed relative paths with backslash separators, so nested names such as
 * Patches\Backup\map0.mul are built by plain concatenation before the join.
 */
#include "settings/GameDirectory.h"

#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/GameDirectoryLock.h"
#include "platform/Paths.h"

namespace ostv {

namespace {

constexpr std::string_view kPatches = "Patches";
constexpr std::string_view kBackup = "Patches\\Backup";
constexpr std::string_view kShards = "Patches\\Shards";
constexpr std::string_view kClassicUo = "Patches\\ClassicUO";

// Adds no separator between the pieces, so callers pass the backslash themselves: ("Patches", "\",
// "a.ini") gives Patches\a.ini.
std::string Concat(std::string_view a, std::string_view b, std::string_view c = {})
{
    std::string s(a);
    s.append(b);
    s.append(c);
    return s;
}

}  // namespace

std::string GameDirectory::File(std::string_view rel) const { return JoinPath(root_, rel); }
std::string GameDirectory::LockFile() const { return File(kLockFileName); }
std::string GameDirectory::PatchesFolder() const { return File(kPatches); }
std::string GameDirectory::BackupFolder() const { return File(kBackup); }
std::string GameDirectory::InPatches(std::string_view fileName) const { return File(Concat(kPatches, "\\", fileName)); }
std::string GameDirectory::BackupCopy(std::string_view dataFile) const { return File(Concat(kBackup, "\\", dataFile)); }

std::string GameDirectory::PatchSetFile(std::string_view name) const
{
    return InPatches(Concat(name, ".ini"));
}

std::string GameDirectory::PatchSetPart(std::string_view name, std::string_view suffix) const
{
    return InPatches(Concat(name, suffix));
}

std::string GameDirectory::ShardsFolder() const { return File(kShards); }
std::string GameDirectory::ShardFolder(std::string_view name) const { return File(Concat(kShards, "\\", name)); }
std::string GameDirectory::ClassicUoFolder() const { return File(kClassicUo); }

std::size_t RemoveStaleTemporaries(const GameDirectory& dir)
{
    std::size_t removed = 0;
    // Each fixed folder is cleaned on its own, and the result is the sum of what each folder's
    // call returns.
    for (const std::string& folder : {dir.Root(), dir.PatchesFolder(), dir.BackupFolder(), dir.ClassicUoFolder()})
        removed += RemoveStaleTemporariesIn(folder);
    // Each subfolder of Patches\Shards is cleaned as well, while plain files listed there are
    // skipped.
    for (const DirectoryEntry& e : ListDirectory(dir.ShardsFolder()))
        if (e.isDirectory)
            removed += RemoveStaleTemporariesIn(dir.ShardFolder(e.name));
    return removed;
}

}  // namespace ostv
