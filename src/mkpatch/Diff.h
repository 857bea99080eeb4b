#pragma once
// What one file group of a modified client changes against the original, written as the
// group's patch files (or, where the patch formats cannot say it, as its base files).
// Paths are formed paths, found without regard to case. A missing input throws CannotOpen,
// a damaged one ostv::Error naming the file and the fault; what was written to the group's
// output then stays uncommitted.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "mkpatch/Groups.h"
#include "mkpatch/SetWriter.h"

namespace ostv::mkpatch {

struct DiffResult {
    enum class Kind { Unchanged, Patch, Base };
    Kind kind = Kind::Unchanged;
    std::string summary;             // one line for the operator
    std::vector<std::string> notes;  // things the operator should know
};

// One path per file of the group, in the group's order (index before data).
using GroupPaths = std::vector<std::string>;

DiffResult DiffIndexed(const Group& group, std::uint32_t entryCount, const GroupPaths& original,
                       const GroupPaths& modified, GroupOutput& out);
DiffResult DiffMap(const Group& group, const GroupPaths& original, const GroupPaths& modified, GroupOutput& out);
DiffResult DiffVerdata(const Group& group, const GroupPaths& original, const GroupPaths& modified, GroupOutput& out);

// The modified files as the group's base files, without patch files: a launch copies them
// over the data files as they are.
DiffResult ShipBase(const Group& group, const GroupPaths& modified, GroupOutput& out, const std::string& reason);

// Every byte of a file into an output file.
void CopyInto(const std::string& from, OutputFile& out);

// A group that the original or the modified client keeps in a UOP container (`original` and
// `modified` then hold the container's path for that side): the containers are read in the
// MUL form and handed to `diffMul`; the modified container ships whole where the patch files
// cannot carry what changed.
DiffResult DiffWithContainers(const Group& group, const DataFormat& originalFormat, const DataFormat& modifiedFormat,
                              const GroupPaths& original, const GroupPaths& modified, GroupOutput& out,
                              const std::function<DiffResult(const GroupPaths&, const GroupPaths&)>& diffMul);

// Whether two files hold the same bytes.
bool SameBytes(const std::string& a, const std::string& b);

}  // namespace ostv::mkpatch
