/*
 * Finds the game files outside the groups that a patch set must ship whole, checks a set's [Files]
 * section as a launch reads it, and lists the set's source files for the archives. ScanWholeFiles
 * indexes both directories by lower-case name and skips files a group owns. It keeps files that
 * are new or whose bytes differ, and turns names a set could not carry, or a launch would misread,
 * into notes. CheckWholeFiles and WholeFileSources both parse [Files] through ReadCustomFiles, as
 * a launch does.
 */
#include "mkpatch/WholeFiles.h"

#include <map>

#include "mkpatch/Diff.h"
#include "mkpatch/Groups.h"
#include "patch/CustomFiles.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "update/Digest.h"

namespace ostv::mkpatch {

namespace {

// Plain files by their lower-case name; a name that two files share in other cases is noted.
std::map<std::string, std::string> FilesOf(const std::string& dir, std::vector<std::string>& notes)
{
    std::map<std::string, std::string> out;
    for (const DirectoryEntry& e : ListDirectory(dir)) {
        if (e.isDirectory || e.isHidden)
            continue;
        // emplace keeps the first spelling met: with Art.txt listed before ART.TXT, the map holds
        // art.txt for Art.txt, and the note names ART.TXT as the one not compared.
        const auto [it, added] = out.emplace(ToLowerAscii(e.name), e.name);
        if (!added)
            notes.push_back(e.name + " and " + it->second + " in " + dir + " differ only in case: only " + it->second +
                            " is compared");
    }
    return out;
}

}  // namespace

WholeFileScan ScanWholeFiles(const std::string& originalDir, const std::string& modifiedDir, const std::string& setName)
{
    WholeFileScan scan;
    const auto original = FilesOf(originalDir, scan.notes);
    const auto modified = FilesOf(modifiedDir, scan.notes);
    // Map order is lower-case key order, so changes come out in that order rather than in
    // directory order.
    for (const auto& [key, name] : modified) {
        if (GroupOwning(name))
            continue;
        const auto before = original.find(key);
        const bool added = before == original.end();
        // A file present in both is unchanged only when its bytes match; the original is opened
        // under its own spelling.
        if (!added && SameBytes(JoinPath(originalDir, before->second), JoinPath(modifiedDir, name)))
            continue;
        std::string fault = GameFileNameFault(name);
        // The checks below run only when neither name drew a fault. Because [Files] keys are
        // matched without regard to case, a name such as tiles.sha256 would be taken for the hash
        // line of tiles.
        if (fault.empty() && PatchesFileNameFault(setName + "_" + name).empty()) {
            // Names a launch would read as a hash or size line, or as one of the set's group files.
            for (const char* suffix : {".sha256", ".size"})
                if (key.size() > std::string_view(suffix).size() && key.ends_with(suffix))
                    fault = "a [Files] line of this name would read as the " + std::string(suffix + 1) + " of another";
            // The set's file setName_name must not end the way a group file of the same set would.
            for (const Group& g : Groups())
                for (const GroupFile& f : g)
                    for (std::string_view suffix : {f.patchSuffix, f.baseSuffix})
                        if (EqualsNoCase("_" + name, suffix))
                            fault = "the set's file " + setName + "_" + name + " would be taken for a group's file";
        }
        if (!fault.empty()) {
            scan.notes.push_back(name + (added ? " is new" : " differs") + " but is left out: " + fault);
            continue;
        }
        scan.changes.push_back({name, added});
    }
    // Removals can only be noted; files a group owns, or that a set could not carry anyway, are
    // passed over.
    for (const auto& [key, name] : original)
        if (!modified.count(key) && !GroupOwning(name) && GameFileNameFault(name).empty())
            scan.notes.push_back(name +
                                 " is in the original only: a patch set cannot remove a file, so players keep theirs");
    return scan;
}

void CheckWholeFiles(const IniFile& ini, const std::string& dir, const std::string& setName, const std::string& iniName,
                     CheckReport& report)
{
    const CustomFileList list = ReadCustomFiles(ini);
    // Any refusal is an error, since PlanCustomFiles then drops every step.
    for (const std::string& refusal : list.refusals)
        report.Error(iniName, refusal + ": a launch stops without changing any whole file");
    const std::string prefix = setName + "_";
    for (const CustomFile& f : list.files) {
        const std::string path = JoinPath(dir, f.source);
        if (!FileExists(path)) {
            report.Error(iniName, "[Files] " + f.name + "=" + f.source + ": there is no " + f.source +
                                      ": a launch stops without changing any whole file");
            continue;
        }
        const std::string onDisk = PathBytes(Locate(path).filename());
        // A size that cannot be read counts as 0 bytes.
        const std::uint64_t size = FileSize(path).value_or(0);
        if (f.size && *f.size != size)
            report.Error(onDisk, "has " + std::to_string(size) + " bytes where " + f.name + ".Size announces " +
                                     std::to_string(*f.size) + ": a launch refuses it");
        if (f.sha256.empty())
            report.Warning(iniName, f.name + ".SHA256 is missing: every launch reads " + onDisk +
                                        " whole to find its state, and a damaged copy goes unnoticed");
        else if (const std::string actual = Sha256HexOfFile(path); actual != f.sha256)
            report.Error(onDisk, "has the SHA-256 " + actual + " where " + f.name + ".SHA256 announces " + f.sha256 +
                                     ": a launch refuses it");
        // Matched without regard to case and must be strictly longer: for set abc, ABC_art.mul
        // passes but abc_ alone does not.
        if (f.source.size() <= prefix.size() || !EqualsNoCase(f.source.substr(0, prefix.size()), prefix))
            report.Warning(iniName, "[Files] " + f.name + "=" + f.source + ": the file is not named " + prefix +
                                        "..., so it does not belong to the set by its name");
    }
}

std::vector<std::string> WholeFileSources(const IniFile& ini, const std::string& dir)
{
    std::vector<std::string> out;
    // Missing sources are left out here without a message; CheckWholeFiles reports them.
    for (const CustomFile& f : ReadCustomFiles(ini).files)
        if (const std::string path = JoinPath(dir, f.source); FileExists(path))
            out.push_back(PathBytes(Locate(path).filename()));
    return out;
}

}  // namespace ostv::mkpatch
