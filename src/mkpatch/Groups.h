#pragma once
// The four file groups as a patch set carries them, seen through the file group catalogue:
// its files in the order the patch formats pair them (index before data) and the format
// that diffs and checks them.
#include <array>
#include <cstddef>
#include <string_view>

#include "patch/FileGroups.h"
#include "patch/IndexedPatcher.h"

namespace ostv::mkpatch {

enum class Format { Indexed, Map, Verdata };

struct Group {
    const FileGroup* row;
    Format format;
    const IndexedFormat* indexed;  // the entry count of an indexed group
    std::array<GroupFile, 2> files;
    std::size_t fileCount;

    std::string_view Name() const { return row->name; }
    std::string_view StateKey() const { return row->stateKey; }
    std::string_view FlagKey() const { return row->patchFlagKey; }
    const GroupFile* begin() const { return files.data(); }
    const GroupFile* end() const { return files.data() + fileCount; }
};

// Statics, map, multi, verdata.
const std::array<Group, kGroupCount>& Groups();

}  // namespace ostv::mkpatch
