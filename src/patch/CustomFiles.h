#pragma once
// Whole files of a patch set. Its [Files] section names game files that the set replaces as
// a whole, "hues.mul=SHARD_hues.mul" (the file in Patches), optionally with
// "hues.mul.SHA256=<64 hex digits>" and "hues.mul.Size=<bytes>". After the four groups a
// launch brings them in: each original is saved once into Patches\Backup (or it is
// remembered that the game had none), then the set's file is copied over it; a launch of a
// set that does not list a file, or of "<OSI>", puts the original back or removes the file.
//
// ostv.ini [Custom] keeps the state per file: "File.<name>" holds the SHA-256 of the set's
// file in place ("-1" while it is being replaced), "NoOriginal.<name>=1" that the game had
// no such file.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "patch/FileGroups.h"
#include "patch/PatchState.h"
#include "settings/IniFile.h"

namespace ostv {

inline constexpr const char* kFilesSection = "Files";

// SHA-256 of a file as 64 lower-case hexadecimal digits; throws CannotOpen. The program
// hands in the update's (libsodium), which the core does not link.
using FileSha256 = std::function<std::string(const std::string& path)>;

struct CustomFile {
    std::string name;    // in the game directory, as the set spells it
    std::string source;  // in Patches
    std::string sha256;  // lower case; empty when the set gives none
    std::optional<std::uint64_t> size;
};

struct CustomFileList {
    std::vector<CustomFile> files;
    std::vector<std::string> refusals;  // one text per refused line, naming the line
};

// A missing section is an empty list.
CustomFileList ReadCustomFiles(const IniFile& patchSet);

// The group whose files, in any of their forms, include the game file `name`; none when no
// group has it.
const FileGroup* GroupOwning(std::string_view name);

// Why a name cannot stand on the left of a [Files] line (empty when it can): no plain file
// name of the game directory, a device name, Ostrevan's own files, or a file of the four
// groups, which stay with their groups.
std::string GameFileNameFault(const std::string& name);
// Why a name cannot be the set's file in Patches (empty when it can).
std::string PatchesFileNameFault(const std::string& name);

enum class CustomFileAction { LeaveAsIs, Install, Restore, Remove };

struct CustomFileStep {
    CustomFileAction action = CustomFileAction::LeaveAsIs;
    std::string name;        // in the game directory
    std::string gameFile;    // its path
    std::string source;      // install: the set's file; restore: the saved original
    std::string backup;      // install: where the original is saved first; empty: nothing to save
    bool gameHasNone = false;  // install over no file: it is remembered that the game had none
    std::string currentTag;  // empty: the game's own file (or none) is in place
    std::string tagAfter;
    std::string fault;       // why the step cannot be carried out
};

struct CustomFilesPlan {
    std::vector<std::string> refusals;
    std::vector<CustomFileStep> steps;  // restores and removals first, then the set's files

    // A refused line or a set's file that cannot be installed: the phase changes nothing
    // and the launch stops.
    bool Refused() const;
};

// Found without writing anything; reads (and hashes) the set's files.
CustomFilesPlan PlanCustomFiles(const PatchRun& run, const FileSha256& sha256);

// For a client that reads the whole files where they lie (ClassicUO, through its override
// file): the set's files in Patches, checked as for an install, and the saved original of
// each file an in-place launch left replaced that the set does not list. Writes nothing.
struct CustomFilesRead {
    std::vector<std::pair<std::string, std::string>> files;  // game file name, the path read instead
    std::vector<std::string> faults;  // refused lines and set files that cannot be used
};
CustomFilesRead PlanCustomFilesRead(const PatchRun& run, const FileSha256& sha256);

// Carries out the plan after the four groups. Expected failures are reported and set
// run.errorFlag; a refused plan changes nothing.
void RunCustomFilesPhase(PatchRun& run, const FileSha256& sha256);

}  // namespace ostv
