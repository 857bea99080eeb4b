#pragma once
// The four groups of the client's data files, one row each: which files a group has, the
// keys that record and request its state, the names of its patch set files and every
// message that the backup, the restore, the install and the repair report for it. Every
// step that handles a group reads it from here.
//
// Where a group's data lie depends on the install: a MUL file or a MUL pair, or, in a current
// install, a UOP container. That is the row's format column: the format a group has in a MUL
// install and the one it has in a UOP install, each with the functions that read, merge and
// write it. Which one applies is decided once per launch (ClientLayout).
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "patch/Message.h"
#include "progress/Progress.h"

namespace ostv {

class GameDirectory;
struct GroupPlan;
struct MulReading;

inline constexpr std::size_t kGroupCount = 4;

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

    Message backupMessage;
    Message backupCopyError;
    std::span<const std::uint64_t> acceptedSizes;  // MUL: empty means backed up without a size test
    Message backupRefused;          // the size test (MUL) or the structure check (UOP) refused it

    Message restoreMessage;
    Message restoreError;
    Message baseCopyMessage;
    Message baseCopyError;

    Message repairMessage;
    Message repairNotFound;         // empty: a file the CD may lack, not looked for then
    Message repairCopyFailed;
    Message repairAttributesFailed;
};

enum class FormatKind { Mul, MulPair, UopMap, UopMulti };

// What the group's files, the patch set's files and the backups of one group are in one
// install; the functions take the paths the plan formed, never the game directory's own.
struct DataFormat {
    FormatKind kind;
    std::string_view name;           // "MUL file", "MUL pair", "UOP map container", "UOP multi container"
    const GroupFile* data;           // the client's data file
    // The MUL pair's index. Of a UOP container only the patch set's index files are used:
    // the container holds what the index says.
    const GroupFile* index;
    bool indexIsClientFile;
    Message startMessage;            // reported when the merge begins (after the gauge is set)

    bool IsContainer() const { return kind == FormatKind::UopMap || kind == FormatKind::UopMulti; }
    // The client's files, data before index: what is saved, restored and repaired.
    std::vector<const GroupFile*> ClientFiles() const;
    // The patch set's files, in the group's order of steps (data before index).
    std::vector<const GroupFile*> SetFiles() const;

    // Read: why a data file cannot be saved as the original; empty when it can.
    std::string (*backupFault)(const GroupFile& file, const std::string& path);
    // Merge: rebuilds the client's files from the plan's sources and patch files.
    void (*merge)(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);
    // Write: the patch set's base files into a container (a MUL base converted into the saved
    // container, or a container copied). None for MUL formats, whose base files are copied.
    void (*writeBase)(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);
    // Read for ostv-mkpatch: the container's content in the MUL form (see ReadAsMul).
    void (*readAsMul)(const std::string& container, const std::vector<std::string>& mulFiles, MulReading& reading);
};

struct FileGroup {
    GroupId id;
    std::string_view name;          // as the command line reports it
    std::string_view stateKey;      // [Custom] of ostv.ini (current) and of the patch set (wanted)
    bool PatchFlags::*patchFlag;
    std::string_view patchFlagKey;  // [Custom] of the patch set
    std::string_view checkingMessage;
    std::string_view alreadyInstalledMessage;

    GroupFile data;                 // the MUL files and the patch set's files
    const GroupFile* index;         // statics and multi only

    // Where the rows differ in behaviour, not only in names:
    bool restoreFailureSetsFlag;    // for a patch set; never for "<OSI>"
    bool baseCopyFailureSetsFlag;
    bool baseCopyIndexFirst;        // statics copies its index base file first, multi its data

    // The format column: in a MUL install, and in a UOP install (none: the same MUL files).
    const DataFormat* mulFormat;
    const DataFormat* uopFormat;
    // A UOP install reads the container only when it exists (the multis); else always.
    bool containerOptional;

    // Backup, restore: data file then index. Repair: index then data.
    int FileCount() const { return index ? 2 : 1; }
};

// Statics, map, multi, verdata: the order in which a launch handles them.
extern const std::array<FileGroup, kGroupCount> kFileGroups;

const FileGroup& Group(GroupId id);

// The repair's files, in its order: per group index before data, then the containers that a
// current CD holds.
std::vector<const GroupFile*> RepairOrder();

// Which files the client in a game directory reads: decided once per launch.
inline constexpr std::string_view kUopMark = "MainMisc.uop";  // a UOP install has it
struct ClientLayout {
    bool uop = false;
    std::array<const DataFormat*, kGroupCount> formats{};  // by GroupId

    const DataFormat& Of(GroupId id) const { return *formats[static_cast<std::size_t>(id)]; }
    // "MUL install" or "UOP install (MainMisc.uop)"
    std::string Describe() const;
};
ClientLayout DetectClientLayout(const GameDirectory& dir);
// The layout of a MUL install, whatever the directory holds.
ClientLayout MulLayout();

}  // namespace ostv
