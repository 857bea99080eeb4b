#pragma once
// The game directory and the paths of the program's own files in it, formed in one place:
// the settings file, Patches, Patches\Backup and the files of a patch set.
#include <string>
#include <string_view>

namespace ostv {

inline constexpr const char* kSettingsFileName = "ostv.ini";
inline constexpr const char* kClientProgramName = "uo.exe";

class GameDirectory {
public:
    // Made where the directory enters the program: the current directory, the remembered one
    // or the one a player picks.
    explicit GameDirectory(std::string root) : root_(std::move(root)) {}

    const std::string& Root() const { return root_; }

    // root + rel, for the client's own files ("map0.mul", "login.cfg").
    std::string File(std::string_view rel) const;
    std::string SettingsFile() const { return File(kSettingsFileName); }
    std::string ClientProgram() const { return File(kClientProgramName); }
    // The file whose lock keeps two launches from preparing the directory at once.
    std::string LockFile() const;

    std::string PatchesFolder() const;
    std::string BackupFolder() const;
    // Patches\<fileName>: the update's information file and archives.
    std::string InPatches(std::string_view fileName) const;
    // Patches\Backup\<dataFile>: the saved original of a data file.
    std::string BackupCopy(std::string_view dataFile) const;
    // Patches\<name>.ini
    std::string PatchSetFile(std::string_view name) const;
    // Patches\<name><suffix>, e.g. suffix "_map0.pch".
    std::string PatchSetPart(std::string_view name, std::string_view suffix) const;
    // Patches\Shards and Patches\Shards\<name>: the patched copies a patch set's ClassicUO
    // players read, with their own state tags.
    std::string ShardsFolder() const;
    std::string ShardFolder(std::string_view name) const;
    // Patches\ClassicUO: the settings and override files written for each profile.
    std::string ClassicUoFolder() const;

private:
    std::string root_;
};

// Removes what interrupted runs left of the program's temporaries where it writes: the game
// directory, Patches, Patches\Backup and the folders of ClassicUO's files. Only under the game
// directory's lock.
std::size_t RemoveStaleTemporaries(const GameDirectory& dir);

}  // namespace ostv
