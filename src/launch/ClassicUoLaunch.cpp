/*
 * Joins the patch engine to a ClassicUO launch: it chooses and creates the folder for a patch
 * set's copies, and refuses a run that would replace a copy held open. It decides for each file
 * group whether ClassicUO reads the copies, the saved originals or the game directory's own files.
 * It also builds the settings text from the player's settings.json and the profile. CopiedGroups
 * produces the array that ClassicUoOverrides takes, both indexed by a group's id.
 */
#include "launch/ClassicUoLaunch.h"

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/MachineName.h"
#include "platform/ProgramTexts.h"
#include "settings/Password.h"
#include "settings/PatchSet.h"

namespace ostv {

namespace {

// Hidden, so never a patch set's name.
constexpr const char* kOsiCopies = ".OSI";

}  // namespace

std::string CopiesFolderOf(const GameDirectory& dir, const std::string& patchSetName)
{
    // The OSI set maps to a fixed folder name that PrepareCopiesFolder never creates.
    return dir.ShardFolder(IsOsiPatchSet(patchSetName) ? kOsiCopies : patchSetName);
}

void PrepareCopiesFolder(const GameDirectory& dir, const std::string& patchSetName)
{
    if (IsOsiPatchSet(patchSetName))
        return;
    // The shards folder comes first, because the set's folder lies inside it.
    for (const std::string& folder : {dir.ShardsFolder(), CopiesFolderOf(dir, patchSetName)})
        if (!CreateDirectory(folder))
            throw CannotCreate(folder);
}

// Only groups whose plan changes something are checked, and steps with an empty output write
// nothing; all checks run before any change.
void RefuseCopiesInUse(const PatchRun& run, const PatchFlags& flags)
{
    for (const FileGroup& group : kFileGroups) {
        const GroupPlan plan = PlanGroup(run, group, flags.*group.patchFlag);
        if (plan.action == GroupAction::LeaveAsIs)
            continue;
        for (const FileStep& s : plan.steps)
            if (!s.output.empty() && FileInUse(s.output))
                throw Error(Tr(ProgramText::ClassicUoCopyInUse, {{"file", s.output}}));
    }
}

std::array<bool, 4> CopiedGroups(const PatchRun& run)
{
    std::array<bool, 4> copied{};
    for (const FileGroup& group : kFileGroups) {
        // A group counts as copied only when its tag in the copies' state is not the unpatched tag
        // and every client file's output exists; one missing file marks the whole group uncopied.
        bool all = ReadStateTag(run.State(), group) != kUnpatchedTag;
        for (const GroupFile* f : run.FormatOf(group).ClientFiles())
            all = all && FileExists(run.Output(f->dataFile));
        copied[static_cast<std::size_t>(group.id)] = all;
    }
    return copied;
}

std::vector<FileOverride> ClassicUoOverrides(const PatchRun& run, const std::array<bool, 4>& copied)
{
    const GameDirectory& dir = run.dir;
    std::vector<FileOverride> out;
    for (const FileGroup& group : kFileGroups) {
        const bool gameDirOriginal = ReadStateTag(run.settings, group) == kUnpatchedTag;
        for (const GroupFile* f : run.FormatOf(group).ClientFiles()) {
            const std::string original = dir.BackupCopy(f->dataFile);
            // Otherwise the saved original is used only when the game directory's own files are
            // tagged patched and the backup exists; with neither, no line is written and ClassicUO
            // reads the game directory's file.
            if (copied[static_cast<std::size_t>(group.id)])
                out.push_back({std::string(f->dataFile), run.Output(f->dataFile)});
            else if (!gameDirOriginal && FileExists(original))
                out.push_back({std::string(f->dataFile), original});
        }
    }
    return out;
}

std::string ClassicUoSettingsFor(const Profile& profile, const std::string& serverAddress,
                                 const GameDirectory& gameDirectory)
{
    const std::string player = PlayerSettingsFile(profile.client);
    std::optional<std::string> text;
    // With no player file, the settings start from an empty object; an existing file that cannot
    // be read throws CannotOpen.
    if (FileExists(player)) {
        text = ReadWholeFile(player);
        if (!text)
            throw CannotOpen(player);
    }
    // The stored password is unscrambled here, because ClassicUoPassword encodes the plain text.
    const ClassicUoLogin login{serverAddress, profile.account, UnscramblePassword(profile.password), gameDirectory,
                               MachineName()};
    try {
        return ClassicUoSettingsText(text, login);
    } catch (const JsonError& e) {
        throw Error(Tr(ProgramText::ClassicUoSettingsUnreadable, {{"file", player}, {"cause", e.what()}}));
    }
}

}  // namespace ostv
