#pragma once
// The merge shared by statics and multi: an index of 12-byte entries over a data file,
// patched by sorted 16-byte records whose new data lie end to end in a patch data file.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "progress/Progress.h"

namespace ostv {

struct IndexedFormat {
    std::uint32_t entryCount;
    std::string_view allocatingMessage;  // empty: none
    std::string_view startMessage;
};

inline constexpr IndexedFormat kStaticsFormat{393216, "Statics_AllocatingMemory", "Statics_StartPatching"};
inline constexpr IndexedFormat kMultiFormat{8182, {}, "Multi_StartPatching"};

// Formed paths (found without regard to case).
struct IndexedFiles {
    std::string indexSource;
    std::string dataSource;
    std::string patchIndex;
    std::string patchData;
    std::string indexOutput;
    std::string dataOutput;
};

// Both outputs are put in place only when both are complete, `beforeReplacing` being called
// just before the first of the two renames; a damaged input throws ostv::Error and leaves
// them as they were.
void MergeIndexed(const IndexedFormat& format, const IndexedFiles& files, const Progress& progress,
                  const std::function<void()>& beforeReplacing = {});

}  // namespace ostv
