/*
 * Builds a patch set from an original and a modified client directory. CreatePatchSet checks every
 * option and that every input file exists before it makes the output directory. It then queues one
 * diff per group: DiffGroup for plain MUL files, or DiffWithContainers when either side keeps the
 * group in a UOP container. The diffs run two at a time through RunSideBySide, each writing into
 * its own GroupOutput of one SetWriter. Whole files that differ are added afterwards, and Commit
 * writes the set only when something changed; otherwise false is returned with nothing committed.
 */
#include "mkpatch/Create.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "mkpatch/Diff.h"
#include "mkpatch/SetWriter.h"
#include "mkpatch/SideBySide.h"
#include "mkpatch/WholeFiles.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/GameDirectory.h"
#include "settings/IniFile.h"
#include "settings/InputRules.h"

namespace ostv::mkpatch {

namespace {

constexpr unsigned kDiffsAtOnce = 2;

// The verdata group first, then the others in their order.
std::vector<std::size_t> DiffStartOrder()
{
    // Verdata groups first, then the rest in Groups() order: with verdata at index 3 of four
    // groups, the order is 3, 0, 1, 2.
    std::vector<std::size_t> order;
    for (const bool verdata : {true, false})
        for (std::size_t i = 0; i < Groups().size(); ++i)
            if ((Groups()[i].format == Format::Verdata) == verdata)
                order.push_back(i);
    return order;
}

// A value of the set file: one line, within what the INI reader takes.
std::string ValueFault(const std::string& what, const std::string& value)
{
    // A line break would split the value across lines of the INI file.
    if (value.find_first_of("\r\n") != std::string::npos)
        return what + " holds a line break";
    if (value.size() > IniFile::kMaxValueLength)
        return what + " is longer than " + std::to_string(IniFile::kMaxValueLength) + " bytes";
    return {};
}

DiffResult DiffGroup(const Group& group, const GroupPaths& original, const GroupPaths& modified, GroupOutput& out)
{
    switch (group.format) {
    case Format::Indexed:
        return DiffIndexed(group, group.indexed->entryCount, original, modified, out);
    case Format::Map:
        return DiffMap(group, original, modified, out);
    case Format::Verdata:
        return DiffVerdata(group, original, modified, out);
    }
    // Reached only for a format outside the three cases, giving Unchanged with an empty summary.
    return {};
}

// `--out` names where the set goes: a directory that is not there yet is made, with its parents.
void MakeOutputDirectory(const std::string& dir)
{
    if (DirectoryExists(dir))
        return;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(dir), ec);
    // DirectoryExists is asked again, so a path that ends up as anything but a directory is
    // refused even without an error code.
    if (ec || !DirectoryExists(dir))
        throw Error("Cannot create the directory " + dir + (ec ? ": " + ec.message() : std::string()));
}

}  // namespace

std::string PatchSetNameFault(const std::string& name)
{
    if (name.empty())
        return "the name is empty";
    if (name == "<OSI>")
        return "\"<OSI>\" stands for the game's own files";
    // Compared as unsigned char, so bytes above 127 are not taken as control characters.
    for (unsigned char c : name)
        if (c < 32 || std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return "the name holds a character that a file name cannot hold";
    if (name.back() == '.' || name.back() == ' ')
        return "the name ends in a dot or a blank";
    // Last come the line-break and length limits every value of the set file must keep.
    return ValueFault("the name", name);
}

std::string AddressFault(const std::string& ip)
{
    if (const std::string fault = ServerAddressFault(ip); !fault.empty())
        return "the address is not HOST,PORT: " + fault;
    return ValueFault("the address", ip);
}

bool CreatePatchSet(const CreateOptions& o, std::ostream& log)
{
    if (const std::string fault = PatchSetNameFault(o.name); !fault.empty())
        throw Error("Cannot use " + o.name + " as a patch set name: " + fault);
    // The address is checked only when given; an empty one is allowed and noted at the end.
    if (!o.ip.empty())
        if (const std::string fault = AddressFault(o.ip); !fault.empty())
            throw Error("Cannot use --ip " + o.ip + ": " + fault);
    for (const auto& [what, value] : {std::pair{"--shard", &o.shardName}, std::pair{"--version", &o.version}})
        if (const std::string fault = ValueFault(what, *value); !fault.empty())
            throw Error("Cannot use " + std::string(what) + ": " + fault);
    for (const std::string* dir : {&o.originalDir, &o.modifiedDir})
        if (!DirectoryExists(*dir))
            throw Error("No such directory: " + *dir);
    // Either side may be a current install, whose map and multis lie in UOP containers.
    const ClientLayout originalLayout = DetectClientLayout(GameDirectory(o.originalDir));
    const ClientLayout modifiedLayout = DetectClientLayout(GameDirectory(o.modifiedDir));
    // A container side gets a single path, the container itself; a MUL side gets one path per file
    // of the group, in the group's order.
    auto paths = [](const std::string& dir, const Group& group, const DataFormat& format) {
        GroupPaths out;
        if (format.IsContainer())
            out.push_back(JoinPath(dir, format.data->dataFile));
        else
            for (const GroupFile& f : group)
                out.push_back(JoinPath(dir, f.dataFile));
        return out;
    };
    // Every file first, so that a missing one stops the run before any work is done.
    for (const Group& group : Groups())
        for (const auto& [dir, layout] : {std::pair{&o.originalDir, &originalLayout}, std::pair{&o.modifiedDir, &modifiedLayout}})
            for (const std::string& path : paths(*dir, group, layout->Of(group.row->id)))
                if (!FileExists(path))
                    throw CannotOpen(path);
    // Made only after all checks, so a refused option or missing input leaves no new directory
    // behind.
    MakeOutputDirectory(o.outDir);

    SetWriter writer(o.outDir, o.name);
    std::vector<std::function<DiffResult()>> diffs;
    for (std::size_t i = 0; i < Groups().size(); ++i) {
        const Group& group = Groups()[i];
        const DataFormat* originalFormat = &originalLayout.Of(group.row->id);
        const DataFormat* modifiedFormat = &modifiedLayout.Of(group.row->id);
        // The format pointers point into the two layouts, and group, writer and layouts are locals
        // or globals that outlive RunSideBySide; the paths are copied into each task.
        diffs.push_back([&group, originalFormat, modifiedFormat, &out = writer.Group(i),
                         original = paths(o.originalDir, group, *originalFormat),
                         modified = paths(o.modifiedDir, group, *modifiedFormat)] {
            if (!originalFormat->IsContainer() && !modifiedFormat->IsContainer())
                return DiffGroup(group, original, modified, out);
            return DiffWithContainers(group, *originalFormat, *modifiedFormat, original, modified, out,
                                      [&](const GroupPaths& from, const GroupPaths& to) { return DiffGroup(group, from, to, out); });
        });
    }
    // Each group's diff reads and writes files of its own: two at once take little more than
    // half the time, the verdata's (the longest: its blocks are compared in key order, from all
    // over the original) and the statics' first.
    const std::vector<DiffResult> results = RunSideBySide(diffs, DiffStartOrder(), kDiffsAtOnce);
    // Results are read by group index, so the log lists groups in Groups() order whatever order
    // the diffs ran in.
    bool changed = false;
    for (std::size_t i = 0; i < Groups().size(); ++i) {
        const Group& group = Groups()[i];
        const DiffResult& r = results[i];
        log << group.Name() << ": " << r.summary << "\n";
        for (const std::string& note : r.notes)
            log << group.Name() << ": note: " << note << "\n";
        changed = changed || r.kind != DiffResult::Kind::Unchanged;
    }
    // Whole files are compared only after the group diffs, and each one found counts as a change.
    const WholeFileScan scan = ScanWholeFiles(o.originalDir, o.modifiedDir, o.name);
    for (const WholeFileChange& c : scan.changes) {
        const std::string from = JoinPath(o.modifiedDir, c.name);
        const std::string inSet = writer.AddWholeFile(c.name, from);
        log << "whole file " << c.name << ": " << (c.added ? "new" : "changed") << ", shipped as " << inSet << " ("
            << FileSize(from).value_or(0) << " bytes)\n";
        changed = true;
    }
    for (const std::string& note : scan.notes)
        log << "whole files: note: " << note << "\n";
    // Returning before Commit leaves the set uncommitted in the output directory.
    if (!changed) {
        log << "Nothing differs: no patch set written.\n";
        return false;
    }
    if (o.ip.empty())
        log << "note: no --ip given; a launch writes an empty server address to login.cfg\n";
    // Without --shard the set's name stands as the shard name.
    const SetInfo info{o.shardName.empty() ? o.name : o.shardName, o.ip, o.version};
    // Commit returns the names of files of an earlier set under this name that it removed.
    for (const std::string& removed : writer.Commit(info))
        log << "removed " << removed << " of the earlier set\n";
    log << "Wrote " << JoinPath(o.outDir, o.name + ".ini") << "\n";
    return true;
}

}  // namespace ostv::mkpatch
