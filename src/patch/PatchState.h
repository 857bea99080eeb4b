#pragma once
// What the four file groups share: the state tags, the decision between leaving a group as
// it is, restoring it and installing it, and the files each outcome reads and writes. A
// plan is made without touching anything, so a dry run can show what a launch would do.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patch/FileGroups.h"
#include "progress/Progress.h"
#include "settings/GameDirectory.h"
#include "settings/IniFile.h"
#include "settings/PatchSet.h"

namespace ostv {

inline constexpr std::string_view kUnpatchedTag = "0";
// Written by the repair: matches neither "0" nor, as a rule, a patch set's tag.
inline constexpr std::string_view kRebuildTag = "-1";

// Where a run brings the data files into the wanted state and keeps their state tags: the
// game directory and ostv.ini (the default), or a folder of patched copies with a state file
// of its own. Copies hold only what the set patches: a restore removes them.
struct PatchTarget {
    std::string folder;        // empty: the game directory
    IniFile* state = nullptr;  // null: ostv.ini
};

// What the phases of one launch share.
struct PatchRun {
    GameDirectory dir;
    IniFile& settings;            // ostv.ini
    const Progress& progress;
    std::string patchSetName;     // "<OSI>" for the game's own files
    const IniFile* patchSet;      // none for "<OSI>"
    std::string shardName;
    bool errorFlag = false;
    // Which files the client reads, decided once for the launch.
    ClientLayout layout = DetectClientLayout(dir);
    PatchTarget target{};

    bool IsOsi() const { return IsOsiPatchSet(patchSetName); }
    const DataFormat& FormatOf(const FileGroup& group) const { return layout.Of(group.id); }
    bool IntoCopies() const { return !target.folder.empty(); }
    // The current state tags of the target.
    IniFile& State() const { return target.state ? *target.state : settings; }
    // Where the target holds a data file.
    std::string Output(std::string_view dataFile) const;
};

// The current tag of a group in ostv.ini ("0" when missing), and its record.
std::string ReadStateTag(const IniFile& settings, const FileGroup& group);
void WriteStateTag(IniFile& settings, const FileGroup& group, std::string_view tag);
// The tag a patch set wants for a group ("0" when missing).
std::string ReadWantedTag(const IniFile& patchSet, const FileGroup& group);
// The repair's mark on all four groups.
void MarkAllGroupsForRebuild(IniFile& settings);

enum class GroupAction { LeaveAsIs, Restore, Install };
// Convert: the base files are in the other form (a MUL base for a container, a container for
// MUL files) and are written into the data file by the format's own writer.
enum class InstallKind { Merge, CopyBaseFiles, ConvertBaseFiles, Nothing };

// One file of a group: where its new content comes from and where it goes.
struct FileStep {
    const GroupFile* file;
    std::string source;  // restore: the backup copy; merge: base file or backup; copy: base file
    std::string patch;   // merge only
    std::string output;  // the data file; empty for a patch set file that the container takes in
};

struct GroupPlan {
    GroupAction action = GroupAction::LeaveAsIs;
    InstallKind install = InstallKind::Nothing;
    const DataFormat* format = nullptr;  // the group's files in this launch
    std::string currentTag;
    std::string tagAfter;          // what the state key holds afterwards
    std::vector<FileStep> steps;   // in the order they are carried out
    // A container's install starts from the saved original (a MUL base is laid over it and
    // what the MUL form cannot hold is kept from it); empty for MUL files.
    std::string savedContainer;
    // An install that has neither all patch files nor all base files: the files it lacks
    // (names in Patches: patch files, then base files). The group then fails and keeps its tag.
    std::vector<std::string> missing;

    bool Fails() const { return action == GroupAction::Install && install == InstallKind::Nothing; }
};

GroupPlan PlanGroup(const PatchRun& run, const FileGroup& group, bool patchFlag);

// The message of a group that fails for the files its patch set lacks.
std::string MissingFilesText(const FileGroup& group, const GroupPlan& plan);

// Reports, carries out the plan (calling `merge` for a merge install) and records the tag.
// When the action throws, or the set lacks the group's files (the error flag is then set),
// the tag stays as it was. Just before its first file is replaced, the group's tag becomes
// "-1", so that a run ended before the tag is written leaves a group that the next launch
// rebuilds; `merge` calls `beforeReplacing` for that.
using GroupMerge = std::function<void(const GroupPlan& plan, const std::function<void()>& beforeReplacing)>;
void RunPatchState(PatchRun& run, const FileGroup& group, bool patchFlag, const GroupMerge& merge);

// Reports `message` and copies `from` over `to`; on failure reports `errorMessage` and, when
// asked, sets the error flag. Returns whether the copy succeeded.
bool CopyStep(PatchRun& run, const Message& message, const std::string& from, const std::string& to,
              const Message& errorMessage, bool failureSetsFlag);

// The restore of a folder of copies: reports `message` and removes the copy, so that the
// original is read; on failure as CopyStep.
bool RemoveStep(PatchRun& run, const Message& message, const std::string& copy, const Message& errorMessage,
                bool failureSetsFlag);

// The backup phase's plan: the files it would save, in order, or refuse (a MUL file for its
// size, a container for its structure).
struct BackupStep {
    const GroupFile* file;
    std::string data;
    std::string backup;
    std::string refusal;  // why it would not be saved; empty when it would

    bool Refused() const { return !refusal.empty(); }
};
std::vector<BackupStep> PlanBackup(const GameDirectory& dir, const ClientLayout& layout, const PatchFlags& flags);
// The line that reports a refused backup.
std::string RefusalLine(const Progress& progress, const BackupStep& step);

}  // namespace ostv
