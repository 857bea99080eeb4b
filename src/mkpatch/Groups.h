#pragma once
// The four file groups as a patch set carries them: keys of the set file, the client's data
// files and the suffixes of their patch and base files. Indexed groups list the index first.
#include <array>
#include <cstddef>
#include <string_view>

#include "patch/IndexedPatcher.h"

namespace ostv::mkpatch {

enum class Format { Indexed, Map, Verdata };

struct GroupFile {
    std::string_view dataFile;     // in the client directory
    std::string_view patchSuffix;  // Patches\<name><suffix>
    std::string_view baseSuffix;
};

struct Group {
    std::string_view name;  // as the tool's messages say it
    std::string_view stateKey;
    std::string_view flagKey;
    Format format;
    const IndexedFormat* indexed;  // the entry count of an indexed group
    std::array<GroupFile, 2> files;
    std::size_t fileCount;

    const GroupFile* begin() const { return files.data(); }
    const GroupFile* end() const { return files.data() + fileCount; }
};

inline constexpr std::array<Group, 4> kGroups{{
    {"statics", "PSStatic", "PatchStatics", Format::Indexed, &kStaticsFormat,
     {{{"staidx0.mul", "_staidx0.pch", "_staidx0.org"}, {"statics0.mul", "_statics0.pch", "_statics0.org"}}}, 2},
    {"map", "PSMap", "PatchMap", Format::Map, nullptr, {{{"map0.mul", "_map0.pch", "_map0.org"}}}, 1},
    {"multi", "PSMulti", "PatchMulti", Format::Indexed, &kMultiFormat,
     {{{"multi.idx", "_Multiidx.pch", "_Multiidx.org"}, {"multi.mul", "_Multi.pch", "_Multi.org"}}}, 2},
    {"verdata", "PSVerdata", "PatchVerdata", Format::Verdata, nullptr, {{{"verdata.mul", "_Verdata.pch", "_Verdata.org"}}}, 1},
}};

}  // namespace ostv::mkpatch
