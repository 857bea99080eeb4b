#include "mkpatch/Create.h"

#include <charconv>

#include "mkpatch/Diff.h"
#include "mkpatch/SetWriter.h"
#include "mkpatch/WholeFiles.h"
#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/Paths.h"
#include "settings/IniFile.h"

namespace ostv::mkpatch {

namespace {

// A value of the set file: one line, within what the INI reader takes.
std::string ValueFault(const std::string& what, const std::string& value)
{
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
    return {};
}

}  // namespace

std::string PatchSetNameFault(const std::string& name)
{
    if (name.empty())
        return "the name is empty";
    if (name == "<OSI>")
        return "\"<OSI>\" stands for the game's own files";
    for (unsigned char c : name)
        if (c < 32 || std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos)
            return "the name holds a character that a file name cannot hold";
    if (name.back() == '.' || name.back() == ' ')
        return "the name ends in a dot or a blank";
    return ValueFault("the name", name);
}

std::string AddressFault(const std::string& ip)
{
    const std::size_t comma = ip.rfind(',');
    if (comma == std::string::npos || comma == 0)
        return "the address is not HOST,PORT";
    unsigned port = 0;
    const char* first = ip.data() + comma + 1;
    const char* last = ip.data() + ip.size();
    const auto [end, ec] = std::from_chars(first, last, port);
    if (first == last || ec != std::errc() || end != last || port == 0 || port > 65535)
        return "the port of " + ip + " is not a number from 1 to 65535";
    return ValueFault("the address", ip);
}

bool CreatePatchSet(const CreateOptions& o, std::ostream& log)
{
    if (const std::string fault = PatchSetNameFault(o.name); !fault.empty())
        throw Error("Cannot use " + o.name + " as a patch set name: " + fault);
    if (!o.ip.empty())
        if (const std::string fault = AddressFault(o.ip); !fault.empty())
            throw Error("Cannot use --ip " + o.ip + ": " + fault);
    for (const auto& [what, value] : {std::pair{"--shard", &o.shardName}, std::pair{"--version", &o.version}})
        if (const std::string fault = ValueFault(what, *value); !fault.empty())
            throw Error("Cannot use " + std::string(what) + ": " + fault);
    for (const std::string* dir : {&o.originalDir, &o.modifiedDir, &o.outDir})
        if (!DirectoryExists(*dir))
            throw Error("No such directory: " + *dir);
    // Every file first, so that a missing one stops the run before any work is done.
    for (const Group& group : Groups())
        for (const GroupFile& f : group)
            for (const std::string* dir : {&o.originalDir, &o.modifiedDir})
                if (!FileExists(JoinPath(*dir, f.dataFile)))
                    throw CannotOpen(JoinPath(*dir, f.dataFile));

    SetWriter writer(o.outDir, o.name);
    bool changed = false;
    for (std::size_t i = 0; i < Groups().size(); ++i) {
        const Group& group = Groups()[i];
        GroupPaths original, modified;
        for (const GroupFile& f : group) {
            original.push_back(JoinPath(o.originalDir, f.dataFile));
            modified.push_back(JoinPath(o.modifiedDir, f.dataFile));
        }
        const DiffResult r = DiffGroup(group, original, modified, writer.Group(i));
        log << group.Name() << ": " << r.summary << "\n";
        for (const std::string& note : r.notes)
            log << group.Name() << ": note: " << note << "\n";
        changed = changed || r.kind != DiffResult::Kind::Unchanged;
    }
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
    if (!changed) {
        log << "Nothing differs: no patch set written.\n";
        return false;
    }
    if (o.ip.empty())
        log << "note: no --ip given; a launch writes an empty server address to login.cfg\n";
    const SetInfo info{o.shardName.empty() ? o.name : o.shardName, o.ip, o.version};
    for (const std::string& removed : writer.Commit(info))
        log << "removed " << removed << " of the earlier set\n";
    log << "Wrote " << JoinPath(o.outDir, o.name + ".ini") << "\n";
    return true;
}

}  // namespace ostv::mkpatch
