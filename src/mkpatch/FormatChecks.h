#pragma once
// The record-by-record checks of each patch format, read as a launch reads them. Paths
// are formed paths of files that exist; `file` names are those the findings carry.
#include <cstdint>
#include <optional>
#include <string>

#include "mkpatch/Check.h"

namespace ostv::mkpatch {

struct NamedFile {
    std::string path;
    std::string name;
};

void CheckIndexedPatch(const NamedFile& index, const NamedFile& data, std::uint32_t entryCount, CheckReport& report);
// A base index (and its base data, when the set has it) as the source of a merge or a copy.
void CheckIndexedBase(const std::optional<NamedFile>& index, const std::optional<NamedFile>& data,
                      std::uint32_t entryCount, bool merged, CheckReport& report);
void CheckMapPatch(const NamedFile& patch, CheckReport& report);
void CheckMapBase(const NamedFile& base, bool merged, CheckReport& report);
// `base`: the set's verdata base file, which then is the merge's source.
void CheckVerdataPatch(const NamedFile& patch, const std::optional<NamedFile>& base, CheckReport& report);
void CheckVerdataBase(const NamedFile& base, CheckReport& report);

}  // namespace ostv::mkpatch
