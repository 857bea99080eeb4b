#pragma once
// The four groups of the client's data files, one row each: which files a group has, the
// keys that record and request its state, the names of its patch set files and every
// message that the backup, the restore, the install and the repair report for it. Every
// step that handles a group reads it from here.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace ostv {

enum class GroupId { Statics, Map, Multi, Verdata };

// The patch set's four `Patch…` flags.
struct PatchFlags {
    bool statics = false;
    bool map = false;
    bool multi = false;
    bool verdata = false;
};

struct GroupFile {
    std::string_view dataFile;      // in the game directory; the backup copy has this name
    std::string_view sourceSpelling;  // the backup copy's name as an install's source
    std::string_view baseSuffix;    // Patches\<name><suffix>
    std::string_view patchSuffix;

    std::string_view backupMessage;
    std::string_view backupCopyError;
    std::span<const std::uint64_t> acceptedSizes;  // empty: backed up without a size test
    std::string_view backupSizeError;

    std::string_view restoreMessage;
    std::string_view restoreError;
    std::string_view baseCopyMessage;
    std::string_view baseCopyError;

    std::string_view repairMessage;
    std::string_view repairNotFound;
    std::string_view repairCopyFailed;
    std::string_view repairAttributesFailed;
};

struct FileGroup {
    GroupId id;
    std::string_view name;          // as the command line reports it
    std::string_view stateKey;      // [Custom] of ostv.ini (current) and of the patch set (wanted)
    bool PatchFlags::*patchFlag;
    std::string_view patchFlagKey;  // [Custom] of the patch set
    std::string_view checkingMessage;
    std::string_view alreadyInstalledMessage;

    GroupFile data;
    const GroupFile* index;         // statics and multi only

    // Where the rows differ in behaviour, not only in names:
    bool restoreFailureSetsFlag;    // for a patch set; never for "<OSI>"
    bool baseCopyFailureSetsFlag;
    bool baseCopyIndexFirst;        // statics copies its index base file first, multi its data

    // Backup, restore: data file then index. Repair: index then data.
    int FileCount() const { return index ? 2 : 1; }
};

// Statics, map, multi, verdata: the order in which a launch handles them.
extern const std::array<FileGroup, 4> kFileGroups;

const FileGroup& Group(GroupId id);

// The repair's six files, in its order: per group index before data.
std::array<const GroupFile*, 6> RepairOrder();

}  // namespace ostv
