/*
 * Reads a patch set's [Files] section and keeps each game file it lists in step with the set at
 * launch. ReadCustomFiles turns the section into file lines with an optional hash and size, plus
 * refusals. PlanCustomFiles compares them with the tags in the settings' custom section and
 * chooses, per file, to install, leave, restore or remove. RunCustomFilesPhase carries the plan
 * out, marking a file with kRebuildTag before changing it and writing its final tag after.
 * PlanCustomFilesRead only lists where each file would be read from.
 */
#include "patch/CustomFiles.h"

#include <algorithm>
#include <charconv>

#include "patch/FileGroups.h"
#include "platform/FileNames.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "platform/ProgramTexts.h"
#include "settings/SettingsFile.h"

namespace ostv {

namespace {

// Settings keys: File.<name> holds the installed file's tag, and NoOriginal.<name> marks a game
// that had no such file before the set.
constexpr std::string_view kTagPrefix = "File.";
constexpr std::string_view kNoOriginalPrefix = "NoOriginal.";
// Suffixes of [Files] keys giving the hash or size of the file line they extend, as in
// art.mul.SHA256.
constexpr std::string_view kShaSuffix = ".SHA256";
constexpr std::string_view kSizeSuffix = ".Size";

// Strictly longer than the suffix, so a key that is only .SHA256 names no file and is read as a
// file line.
bool EndsWithNoCase(std::string_view s, std::string_view suffix)
{
    return s.size() > suffix.size() && EqualsNoCase(s.substr(s.size() - suffix.size()), suffix);
}

// Returns the first reason found: UnusableNameReason, then a path separator, a drive colon, or a
// trailing dot or space. Empty means usable.
std::string PlainNameFault(const std::string& name)
{
    if (const char* reason = UnusableNameReason(name))
        return reason;
    if (name.find_first_of("/\\") != std::string::npos)
        return Tr(ProgramText::WholeFileNotPlainPath);
    if (name.find(':') != std::string::npos)
        return Tr(ProgramText::WholeFileNotPlainDrive);
    if (name.back() == '.' || name.back() == ' ')
        return Tr(ProgramText::WholeFileEndsInDot);
    return {};
}

// Exactly 64 hex digits in either case; ReadCustomFiles lower-cases them before any comparison.
bool IsSha256Text(std::string_view text)
{
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
           });
}

// Decimal digits over the whole text: from_chars takes no sign or leading space, so +5 fails. 0x10
// stops at x and fails, and a value past 2^64-1 fails as out of range.
std::optional<std::uint64_t> ParseSize(std::string_view text)
{
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return v;
}

std::string Refusal(const std::string& key, const std::string& value, const std::string& why)
{
    return Tr(ProgramText::WholeFileLineRefused, {{"line", key + "=" + value}, {"why", why}});
}

std::string TagKey(std::string_view name) { return std::string(kTagPrefix) + std::string(name); }
std::string NoOriginalKey(std::string_view name) { return std::string(kNoOriginalPrefix) + std::string(name); }

struct InstalledFile {
    std::string name;
    std::string tag;
};

// The set files in place now, as ostv.ini records them.
std::vector<InstalledFile> InstalledFiles(const IniFile& settings)
{
    std::vector<InstalledFile> out;
    // Only keys longer than File., matched without regard to case and carrying a non-empty tag,
    // count as installed; File.art.mul= with no value is passed over.
    for (auto& [key, value] : settings.Entries(kCustomSection))
        if (key.size() > kTagPrefix.size() &&
            EqualsNoCase(std::string_view(key).substr(0, kTagPrefix.size()), kTagPrefix) && !value.empty())
            out.push_back({key.substr(kTagPrefix.size()), std::move(value)});
    return out;
}

const InstalledFile* Find(const std::vector<InstalledFile>& installed, const std::string& name)
{
    for (const InstalledFile& f : installed)
        if (EqualsNoCase(f.name, name))
            return &f;
    return nullptr;
}

// Putting back the game's own file: its saved original, or none where the game had none.
CustomFileStep PlanRestore(const PatchRun& run, const InstalledFile& f)
{
    const GameDirectory& dir = run.dir;
    CustomFileStep step;
    step.name = f.name;
    step.gameFile = dir.File(f.name);
    step.currentTag = f.tag;
    // Where the game had no such file, the step removes it instead, and no saved original is
    // looked for.
    if (run.settings.ReadBool(kCustomSection, NoOriginalKey(f.name), false)) {
        step.action = CustomFileAction::Remove;
        return step;
    }
    step.action = CustomFileAction::Restore;
    step.source = dir.BackupCopy(f.name);
    // A missing saved original becomes the step's fault, which RunCustomFilesPhase reports instead
    // of copying.
    if (!FileExists(step.source))
        step.fault = Tr(ProgramText::WholeFileSavedOriginalMissing, {{"file", f.name}});
    return step;
}

struct SetFileCheck {
    std::string fault;   // empty: the file may be used
    std::string sha256;  // its own, when it could be read
};

// The set's file against what the set announces; its own hash is also the tag when the set
// gives none.
SetFileCheck CheckSetFile(const CustomFile& f, const std::string& source, const FileSha256& sha256)
{
    auto refused = [&](const std::string& why) {
        return Tr(ProgramText::WholeFileCannotInstall, {{"file", f.name}, {"why", why}});
    };
    // Size is checked before hashing, so a wrongly sized file is refused without being read whole.
    // A size that cannot be read means the source is missing.
    const auto size = FileSize(source);
    if (!size)
        return {refused(Tr(ProgramText::WholeFileSetFileMissing, {{"source", f.source}})), {}};
    if (f.size && *size != *f.size)
        return {refused(Tr(ProgramText::WholeFileWrongSize, {{"source", f.source},
                                                             {"size", std::to_string(*size)},
                                                             {"wanted", std::to_string(*f.size)}})),
                {}};
    // Without a hash function a file can be neither checked nor tagged, so it is refused.
    if (!sha256)
        return {refused(Tr(ProgramText::WholeFileNoSha256Check)), {}};
    // The file's own hash is computed even when none is announced; PlanCustomFiles takes it as
    // tagAfter.
    SetFileCheck check{{}, sha256(source)};
    if (!f.sha256.empty() && check.sha256 != f.sha256)
        check.fault = refused(Tr(ProgramText::WholeFileWrongSha256,
                                 {{"source", f.source}, {"sha256", check.sha256}, {"wanted", f.sha256}}));
    return check;
}

}  // namespace

// Both the mul and the uop form of each group are searched; a missing form contributes an empty
// list.
const FileGroup* GroupOwning(std::string_view name)
{
    // Every form a group's files take, its containers on current installs included.
    for (const FileGroup& g : kFileGroups)
        for (const DataFormat* format : {g.mulFormat, g.uopFormat})
            for (const GroupFile* f : format ? format->ClientFiles() : std::vector<const GroupFile*>{})
                if (EqualsNoCase(name, f->dataFile))
                    return &g;
    return nullptr;
}

// Returns the first fault found in this order, or empty when the name may be carried whole.
std::string GameFileNameFault(const std::string& name)
{
    if (std::string fault = PlainNameFault(name); !fault.empty())
        return fault;
    if (EqualsNoCase(name, kSettingsFileName))
        return Tr(ProgramText::WholeFileIsSettings);
    if (EqualsNoCase(name, "ostv.lock"))
        return Tr(ProgramText::WholeFileIsLock);
    if (EqualsNoCase(name, "Patches"))
        return Tr(ProgramText::WholeFileIsPatches);
    if (const FileGroup* g = GroupOwning(name))
        return Tr(ProgramText::WholeFileOfGroup, {{"group", std::string(g->name)}});
    // Its presence decides which files the map and multi groups patch: a set that added or
    // removed it would move their saved originals and tags to other files.
    if (EqualsNoCase(name, kUopMark))
        return Tr(ProgramText::WholeFileIsUopMark);
    return {};
}

std::string PatchesFileNameFault(const std::string& name)
{
    if (name.empty())
        return Tr(ProgramText::WholeFileNamesNothing);
    return PlainNameFault(name);
}

CustomFileList ReadCustomFiles(const IniFile& patchSet)
{
    CustomFileList list;
    // Two passes over the same entries, so a hash or size line may stand before or after its file
    // line.
    const auto entries = patchSet.Entries(kFilesSection);
    auto listed = [&](const std::string& name) {
        for (CustomFile& f : list.files)
            if (EqualsNoCase(f.name, name))
                return &f;
        return static_cast<CustomFile*>(nullptr);
    };
    for (const auto& [key, value] : entries) {
        if (EndsWithNoCase(key, kShaSuffix) || EndsWithNoCase(key, kSizeSuffix))
            continue;
        // The source is judged only when the game name passes, so each line gets at most one
        // fault.
        std::string fault = GameFileNameFault(key);
        if (fault.empty())
            if (const std::string sourceFault = PatchesFileNameFault(value); !sourceFault.empty())
                fault = Tr(ProgramText::WholeFileSourceFault, {{"fault", sourceFault}});
        if (!fault.empty())
            list.refusals.push_back(Refusal(key, value, fault));
        else
            list.files.push_back({key, value, {}, std::nullopt});
    }
    for (const auto& [key, value] : entries) {
        const bool sha = EndsWithNoCase(key, kShaSuffix);
        if (!sha && !EndsWithNoCase(key, kSizeSuffix))
            continue;
        // Strips the suffix: art.mul.Size gives art.mul.
        const std::string name = key.substr(0, key.size() - (sha ? kShaSuffix : kSizeSuffix).size());
        CustomFile* file = listed(name);
        if (!file) {
            // A refused file line has its own message already.
            bool refused = false;
            // Any entry with exactly that name, compared without regard to case, suppresses the
            // not-listed refusal.
            for (const auto& [other, ignored] : entries)
                refused = refused || EqualsNoCase(other, name);
            if (!refused)
                list.refusals.push_back(Refusal(key, value, Tr(ProgramText::WholeFileNotListed, {{"file", name}})));
            continue;
        }
        if (sha) {
            // Each valid line overwrites an earlier value of its kind, so of two hash lines for
            // one file the later valid one stays.
            if (IsSha256Text(value))
                file->sha256 = ToLowerAscii(value);
            else
                list.refusals.push_back(Refusal(key, value, Tr(ProgramText::WholeFileNoSha256)));
        } else if (const auto size = ParseSize(value)) {
            file->size = size;
        } else {
            list.refusals.push_back(Refusal(key, value, Tr(ProgramText::WholeFileNoSize)));
        }
    }
    return list;
}

// Faults of restore and remove steps are not counted here; the phase reports them one by one.
bool CustomFilesPlan::Refused() const
{
    return !refusals.empty() || std::any_of(steps.begin(), steps.end(), [](const CustomFileStep& s) {
               return s.action == CustomFileAction::Install && !s.fault.empty();
           });
}

CustomFilesPlan PlanCustomFiles(const PatchRun& run, const FileSha256& sha256)
{
    CustomFilesPlan plan;
    const GameDirectory& dir = run.dir;
    const std::vector<InstalledFile> installed = InstalledFiles(run.settings);
    CustomFileList list;
    // When run.IsOsi() or no set is loaded the list stays empty, so every file with a tag is
    // planned for restore or removal.
    if (!run.IsOsi() && run.patchSet)
        list = ReadCustomFiles(*run.patchSet);
    // A folder standing where a listed file would go is refused like a bad line.
    for (const CustomFile& f : list.files)
        if (DirectoryExists(dir.File(f.name)))
            list.refusals.push_back(Refusal(f.name, f.source, Tr(ProgramText::WholeFileFolderInGame)));
    plan.refusals = std::move(list.refusals);
    // Any refusal drops every step: nothing is restored or installed.
    if (!plan.refusals.empty())
        return plan;

    for (const InstalledFile& f : installed) {
        const bool stillListed = std::any_of(list.files.begin(), list.files.end(),
                                             [&](const CustomFile& c) { return EqualsNoCase(c.name, f.name); });
        // A file an earlier set installed that this set no longer lists gets its game state back.
        if (!stillListed)
            plan.steps.push_back(PlanRestore(run, f));
    }

    for (const CustomFile& f : list.files) {
        const InstalledFile* now = Find(installed, f.name);
        CustomFileStep step;
        step.action = CustomFileAction::Install;
        step.name = f.name;
        step.gameFile = dir.File(f.name);
        step.source = dir.InPatches(f.source);
        step.currentTag = now ? now->tag : std::string();
        step.tagAfter = f.sha256;
        const bool inPlace = FileExists(step.gameFile);
        // With an announced hash equal to the tag and the file in place, the set's file is not
        // even read.
        if (!f.sha256.empty() && f.sha256 == step.currentTag && inPlace) {
            step.action = CustomFileAction::LeaveAsIs;
            plan.steps.push_back(std::move(step));
            continue;
        }
        const SetFileCheck check = CheckSetFile(f, step.source, sha256);
        step.fault = check.fault;
        step.tagAfter = check.sha256;
        // Otherwise the computed hash is compared with the tag, so an unchanged file without an
        // announced hash is still left as is, at the cost of one read.
        if (step.fault.empty() && step.tagAfter == step.currentTag && inPlace) {
            step.action = CustomFileAction::LeaveAsIs;
        } else if (run.errorFlag) {
            // As for a group: after a failure a set's file is taken out, never put in.
            if (!now)
                continue;
            // This file was installed before, so its original is put back; a file never installed
            // was skipped just above.
            step = PlanRestore(run, *now);
        } else if (step.currentTag.empty()) {
            // First install over this name: record whether the game had the file, and save the
            // game's copy only when no saved original exists yet, so an earlier original is kept.
            step.gameHasNone = !inPlace;
            if (inPlace && !FileExists(dir.BackupCopy(f.name)))
                step.backup = dir.BackupCopy(f.name);
        }
        plan.steps.push_back(std::move(step));
    }
    // Restores and removals move ahead of installs and kept files, each group keeping its plan
    // order.
    std::stable_partition(plan.steps.begin(), plan.steps.end(), [](const CustomFileStep& s) {
        return s.action == CustomFileAction::Restore || s.action == CustomFileAction::Remove;
    });
    return plan;
}

CustomFilesRead PlanCustomFilesRead(const PatchRun& run, const FileSha256& sha256)
{
    CustomFilesRead out;
    const GameDirectory& dir = run.dir;
    CustomFileList list;
    if (!run.IsOsi() && run.patchSet)
        list = ReadCustomFiles(*run.patchSet);
    out.faults = std::move(list.refusals);
    for (const CustomFile& f : list.files) {
        const std::string source = dir.InPatches(f.source);
        if (const SetFileCheck check = CheckSetFile(f, source, sha256); !check.fault.empty())
            out.faults.push_back(check.fault);
        else
            out.files.emplace_back(f.name, source);
    }
    // Any fault leaves no files to read, only the faults.
    if (!out.faults.empty()) {
        out.files.clear();
        return out;
    }
    // The game directory keeps what the last classic launch put there; the originals are saved.
    for (const InstalledFile& f : InstalledFiles(run.settings)) {
        const bool listed = std::any_of(list.files.begin(), list.files.end(),
                                        [&](const CustomFile& c) { return EqualsNoCase(c.name, f.name); });
        const std::string original = dir.BackupCopy(f.name);
        // An unlisted file is read from its saved original, unless the game had none or none was
        // saved; then it is not listed here.
        if (!listed && !run.settings.ReadBool(kCustomSection, NoOriginalKey(f.name), false) && FileExists(original))
            out.files.emplace_back(f.name, original);
    }
    return out;
}

void RunCustomFilesPhase(PatchRun& run, const FileSha256& sha256)
{
    const CustomFilesPlan plan = PlanCustomFiles(run, sha256);
    MessageList& box = run.progress.box;
    // With nothing listed and nothing installed, no message is added and the gauge is left alone.
    if (plan.refusals.empty() && plan.steps.empty())
        return;
    // A refused plan changes no file: every refusal and install fault is shown, and the run is
    // marked failed.
    if (plan.Refused()) {
        for (const std::string& refusal : plan.refusals)
            box.Add(refusal);
        for (const CustomFileStep& s : plan.steps)
            if (s.action == CustomFileAction::Install && !s.fault.empty())
                box.Add(s.fault);
        box.Add(Tr(ProgramText::WholeFilesUnchanged));
        run.errorFlag = true;
        return;
    }
    // A failed restore keeps a set's file where the next shard's client would read it.
    const bool restoreFailureSetsFlag = !run.IsOsi();
    // Marked as being changed first: a run ended between the file and its keys leaves a file
    // that the next launch puts right, never a tag that names what is not in place.
    auto beforeTakingOut = [&](const CustomFileStep& s) {
        // A tag already set to kRebuildTag is not written again.
        if (s.currentTag != kRebuildTag)
            run.settings.WriteString(kCustomSection, TagKey(s.name), kRebuildTag);
    };
    // Both keys go once the game's own state is back, so the name counts as never installed.
    auto forget = [&](const std::string& name) {
        run.settings.EraseKey(kCustomSection, TagKey(name));
        run.settings.EraseKey(kCustomSection, NoOriginalKey(name));
    };
    auto fail = [&](const std::string& text, bool setsFlag) {
        box.Add(text);
        run.errorFlag = run.errorFlag || setsFlag;
    };
    // One step of the gauge per file: the copies themselves are single calls.
    int done = 0;
    run.progress.gauge.SetRange(0, static_cast<int>(plan.steps.size()), 0);
    for (const CustomFileStep& s : plan.steps) {
        run.progress.gauge.SetPosition(done++);
        switch (s.action) {
        case CustomFileAction::LeaveAsIs:
            box.Add(Tr(ProgramText::WholeFileUpToDate, {{"shard", run.shardName}, {"file", s.name}}));
            break;
        case CustomFileAction::Restore:
            if (!s.fault.empty()) {
                fail(s.fault, restoreFailureSetsFlag);
                break;
            }
            box.Add(Tr(ProgramText::RestoringFile, {{"file", s.name}}));
            beforeTakingOut(s);
            // On a failed copy the tag stays kRebuildTag, so the next launch still sees the file
            // as installed by a set and plans it anew.
            if (CopyFileReplacing(s.source, s.gameFile))
                forget(s.name);
            else
                fail(Tr(ProgramText::CouldNotRestoreFile, {{"file", s.name}}), restoreFailureSetsFlag);
            break;
        case CustomFileAction::Remove:
            box.Add(Tr(ProgramText::RemovingFileGameLacked, {{"file", s.name}}));
            beforeTakingOut(s);
            if (RemoveFile(s.gameFile))
                forget(s.name);
            else
                fail(Tr(ProgramText::CouldNotRemoveFile, {{"file", s.name}}), restoreFailureSetsFlag);
            break;
        case CustomFileAction::Install:
            if (!s.backup.empty()) {
                box.Add(Tr(ProgramText::SavingFile, {{"file", s.name}}));
                // A failed save stops this install before anything is overwritten and before any
                // key is written.
                if (!CopyFileReplacing(s.gameFile, s.backup)) {
                    fail(Tr(ProgramText::CouldNotSaveFile, {{"file", s.name}}), true);
                    break;
                }
            }
            // Only on a first install: the NoOriginal key records whether the game had the file,
            // and a stale key is erased.
            if (s.currentTag.empty()) {
                if (s.gameHasNone)
                    run.settings.WriteString(kCustomSection, NoOriginalKey(s.name), "1");
                else
                    run.settings.EraseKey(kCustomSection, NoOriginalKey(s.name));
            }
            // Until the tag is written, the next launch takes the file as changed.
            run.settings.WriteString(kCustomSection, TagKey(s.name), kRebuildTag);
            box.Add(Tr(ProgramText::CopyingSetFile, {{"file", s.name}}));
            if (!CopyFileReplacing(s.source, s.gameFile)) {
                fail(Tr(ProgramText::CouldNotCopySetFile, {{"file", s.name}}), true);
                break;
            }
            // tagAfter is the hash CheckSetFile computed, so the next launch can leave an
            // unchanged file as is.
            run.settings.WriteString(kCustomSection, TagKey(s.name), s.tagAfter);
            break;
        }
    }
    // Leaves the gauge at the step count.
    run.progress.gauge.SetPosition(done);
}

}  // namespace ostv
