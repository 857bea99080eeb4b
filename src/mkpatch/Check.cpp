/*
 * Checks a patch set in a directory the way a launch would read it and collects the findings in a
 * CheckReport. CheckPatchSet reads the set file and its shard and address keys. Then, for each
 * group, CheckGroup looks at the flag and tag keys and at which patch and base files are present,
 * and passes the files to CheckFormat for the content checks of each format. The whole files and
 * the stray names are checked last. Errors mark what a launch would refuse or get wrong; warnings
 * mark launch behaviour that the files may not lead one to expect.
 */
#include "mkpatch/Check.h"

#include <algorithm>

#include "mkpatch/Create.h"
#include "mkpatch/FormatChecks.h"
#include "mkpatch/Groups.h"
#include "mkpatch/WholeFiles.h"
#include "patch/UopContainer.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"

namespace ostv::mkpatch {

namespace {

constexpr std::string_view kCustom = "Custom";
// No value read from a file can hold a line break: marks a missing key.
constexpr std::string_view kMissing = "\n";

struct GroupFiles {
    // Each vector holds one entry per group file, in group order; an empty entry is a file that is
    // not present.
    std::vector<std::optional<NamedFile>> patches;
    std::vector<std::optional<NamedFile>> bases;

    static bool All(const std::vector<std::optional<NamedFile>>& v)
    {
        return std::all_of(v.begin(), v.end(), [](const auto& f) { return f.has_value(); });
    }
    static bool Any(const std::vector<std::optional<NamedFile>>& v)
    {
        return std::any_of(v.begin(), v.end(), [](const auto& f) { return f.has_value(); });
    }
    std::string Names() const
    {
        std::string out;
        // Patch files are listed before base files, separated by commas.
        for (const auto* v : {&patches, &bases})
            for (const auto& f : *v)
                if (f)
                    out += (out.empty() ? "" : ", ") + f->name;
        return out;
    }
};

std::optional<NamedFile> Present(const std::string& dir, const std::string& name, std::string_view suffix)
{
    const std::string path = JoinPath(dir, name + std::string(suffix));
    if (!FileExists(path))
        return std::nullopt;
    // The name is only the file-name part, and it labels the findings.
    return NamedFile{path, PathBytes(Locate(path).filename())};
}

// A base file that is itself a UOP container (a set made from a current install): a launch
// copies it or writes the MUL files from it, so it counts for the whole group.
bool IsContainerBase(const Group& group, const GroupFiles& files)
{
    // The data file is taken as the group's last file, and it counts as a container only when the
    // group's row has uopFormat.
    const std::optional<NamedFile>& data = files.bases[group.fileCount - 1];
    return data && group.row->uopFormat && uop::IsContainer(data->path);
}

void CheckContainerBase(const NamedFile& base, CheckReport& report)
{
    try {
        uop::FileSource source(base.path);
        // Reading the table is the whole check; any Error becomes an error finding instead of
        // ending the check.
        uop::ReadTable(source);
    } catch (const Error& e) {
        report.Error(base.name, std::string("a launch refuses it as a damaged UOP container: ") + e.what());
    }
}

void CheckFormat(const Group& group, GroupFiles files, CheckReport& report)
{
    // files is taken by value, so hiding the container base below does not change the caller's
    // copy.
    if (IsContainerBase(group, files)) {
        CheckContainerBase(*files.bases[group.fileCount - 1], report);
        // The MUL checks see no base file where the container is.
        files.bases[group.fileCount - 1].reset();
    }
    // merged means every patch file is present, and only then are the patch files checked.
    const bool merged = GroupFiles::All(files.patches);
    switch (group.format) {
    case Format::Indexed:
        if (merged)
            CheckIndexedPatch(*files.patches[0], *files.patches[1], group.indexed->entryCount, report);
        CheckIndexedBase(files.bases[0], files.bases[1], group.indexed->entryCount, merged, report);
        break;
    case Format::Map:
        if (merged)
            CheckMapPatch(*files.patches[0], report);
        if (files.bases[0])
            CheckMapBase(*files.bases[0], merged, report);
        break;
    case Format::Verdata:
        if (files.bases[0])
            CheckVerdataBase(*files.bases[0], report);
        // The verdata patch check also receives the base, which may be empty.
        if (merged)
            CheckVerdataPatch(*files.patches[0], files.bases[0], report);
        break;
    }
}

void CheckGroup(const Group& group, const IniFile& ini, const std::string& dir, const std::string& name,
                const std::string& iniName, CheckReport& report)
{
    GroupFiles files;
    for (const GroupFile& f : group) {
        files.patches.push_back(Present(dir, name, f.patchSuffix));
        files.bases.push_back(Present(dir, name, f.baseSuffix));
    }
    const std::string flagKey(group.FlagKey());
    const std::string stateKey(group.StateKey());

    // With kMissing as the default, a missing key can be told apart from any value the file can
    // hold, an empty value included.
    const std::string flagText = ini.ReadString(kCustom, group.FlagKey(), kMissing);
    bool flag = false;
    if (flagText != kMissing) {
        const auto value = ParseIniInteger(flagText);
        if (!value)
            report.Error(iniName, flagKey + "=" + flagText + " is no number: a launch reads it as off");
        // A value that is no number counts as 0: "yes" gives an error finding and leaves the flag
        // off.
        flag = value.value_or(0) != 0;
    }
    const std::string tag = ini.ReadString(kCustom, group.StateKey(), kMissing);
    const bool anyFile = GroupFiles::Any(files.patches) || GroupFiles::Any(files.bases);

    // With the flag off, the group's files and tag are only reported, and none of the checks below
    // apply.
    if (!flag) {
        if (anyFile)
            report.Error(iniName, flagKey + " is off, so a launch ignores " + files.Names());
        if (tag != kMissing && tag != "0")
            report.Warning(iniName, stateKey + " is \"" + tag + "\" while " + flagKey +
                                        " is off: every launch restores the " + std::string(group.Name()) + " files");
        return;
    }
    // A missing tag and "0" are treated alike; "-1" gets an error of its own.
    if (tag == kMissing || tag == "0")
        report.Error(iniName, stateKey + (tag == kMissing ? " is missing (it reads \"0\")" : " is \"0\"") +
                                  ": on unpatched files a launch takes the " + std::string(group.Name()) +
                                  " group as installed and never patches it");
    else if (tag == "-1")
        report.Error(iniName, stateKey + " is \"-1\", the tag a repair writes: after a repair a launch takes the " +
                                  std::string(group.Name()) + " group as installed");
    if (!anyFile) {
        report.Error(iniName, flagKey + " is on, but the set has no " + std::string(group.Name()) +
                                  " files: a launch stops with an error and records no tag");
        return;
    }
    const bool allPatches = GroupFiles::All(files.patches);
    const bool allBases = GroupFiles::All(files.bases) || IsContainerBase(group, files);
    // Some patch files are present but not all; whether the base files complete the group decides
    // between a warning and an error.
    if (!allPatches && GroupFiles::Any(files.patches)) {
        std::string missing;
        // missing ends up holding the last absent patch file, so when two are absent only the
        // later one is named.
        for (std::size_t i = 0; i < group.fileCount; ++i)
            if (!files.patches[i])
                missing = name + std::string(group.files[i].patchSuffix);
        if (allBases)
            report.Warning(iniName, "without " + missing + " a launch copies the base files and ignores the patch file");
        else
            report.Error(iniName, "without " + missing + " a launch changes none of the " + std::string(group.Name()) +
                                      " files");
    } else if (!allPatches && !allBases) {
        report.Error(iniName, "a launch needs all " + std::to_string(group.fileCount) + " base files of the " +
                                  std::string(group.Name()) + " group to copy them, or its patch files; it changes "
                                  "nothing with " + files.Names() + " alone");
    }
    // All patches are present but only some bases, so the finding is a warning rather than an
    // error.
    if (allPatches && GroupFiles::Any(files.bases) && !allBases)
        report.Warning(iniName, "the " + std::string(group.Name()) + " merge mixes " + files.Names() +
                                    " with the players' own saved files");
    // The format checks still run after the errors above, on whatever files are present.
    CheckFormat(group, files, report);
}

// Files named like the set's that no group and no [Files] line reads.
void CheckStrayFiles(const std::string& dir, const std::string& name, const IniFile& ini, CheckReport& report)
{
    // Only names that start with the set name and an underscore, compared without case, and that
    // are longer than that prefix, are looked at.
    const std::string prefix = name + "_";
    const std::vector<std::string> wholeFiles = WholeFileSources(ini, dir);
    for (const DirectoryEntry& e : ListDirectory(dir)) {
        if (e.isDirectory || e.isHidden || e.name.size() <= prefix.size() ||
            !EqualsNoCase(std::string_view(e.name).substr(0, prefix.size()), prefix))
            continue;
        // The suffix starts right after the set name, underscore included: for set "A" and file
        // "A_x", it is "_x".
        const std::string_view suffix = std::string_view(e.name).substr(name.size());
        bool known = false;
        for (const Group& g : Groups())
            for (const GroupFile& f : g)
                known = known || EqualsNoCase(suffix, f.patchSuffix) || EqualsNoCase(suffix, f.baseSuffix);
        // Whole files are compared by their full name, not by suffix.
        for (const std::string& w : wholeFiles)
            known = known || EqualsNoCase(e.name, w);
        if (!known)
            report.Warning(e.name, "no group has a file of this name and no [Files] line names it: a launch never reads it");
    }
}

}  // namespace

bool CheckReport::HasErrors() const
{
    // Warnings alone leave a report without errors.
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.severity == Finding::Severity::Error; });
}

CheckReport CheckPatchSet(const std::string& dir, const std::string& name)
{
    CheckReport report;
    const std::string iniPath = JoinPath(dir, name + ".ini");
    if (!FileExists(iniPath)) {
        // Without the set file nothing else is checked, so the report holds this single error.
        report.Error(name + ".ini", "there is no patch set file: a launch patches nothing");
        return report;
    }
    const std::string iniName = PathBytes(Locate(iniPath).filename());
    const IniFile ini(iniPath);
    // Both keys default to empty, so a missing key and an empty one read alike.
    const std::string shard = ini.ReadString(kCustom, "ShardName", "");
    if (shard.empty())
        report.Warning(iniName, "ShardName is empty or missing");
    const std::string ip = ini.ReadString(kCustom, "IP", "");
    if (ip.empty())
        report.Warning(iniName, "IP is empty or missing: a launch writes an empty server address to login.cfg");
    else if (const std::string fault = AddressFault(ip); !fault.empty())
        report.Warning(iniName, "IP: " + fault);
    for (const Group& group : Groups())
        CheckGroup(group, ini, dir, name, iniName, report);
    CheckWholeFiles(ini, dir, name, iniName, report);
    CheckStrayFiles(dir, name, ini, report);
    return report;
}

std::string FormatFinding(const Finding& f)
{
    std::string out = f.severity == Finding::Severity::Error ? "error: " : "warning: ";
    out += f.file + ": ";
    // The record part appears only for findings tied to a record, giving for example "error:
    // A.mul: record 3 (byte 12): text".
    if (f.record)
        out += "record " + std::to_string(*f.record) + " (byte " + std::to_string(f.byte) + "): ";
    return out + f.text;
}

}  // namespace ostv::mkpatch
