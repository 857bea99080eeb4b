#pragma once
// The functions behind the catalogue's format column (FileGroups.h): what reads, merges and
// writes each format, on the paths of a group's plan.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "patch/FileGroups.h"
#include "patch/PatchState.h"
#include "progress/Progress.h"

namespace ostv {

// MUL files and MUL pairs (GroupPhases.cpp).
std::string MulBackupFault(const GroupFile& file, const std::string& path);
void MergeStatics(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);
void MergeMulMap(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);
void MergeMulMulti(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);
void MergeMulVerdata(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);

// Any container: the structure check of the backup phase (UopMapPatcher.cpp).
std::string ContainerBackupFault(const GroupFile& file, const std::string& path);

// A container read in the MUL form, for ostv-mkpatch. The MUL files go to the paths given
// (temporary files of the caller); what they cannot hold is told here, so that a diff can
// ship the container instead.
struct MulReading {
    // Per entry of the MUL form (the multis 0 to 8181): a fingerprint of the entry's content
    // in the container, 0 for none; and whether the MUL form holds that content exactly.
    std::vector<std::uint64_t> entryPrints;
    std::vector<bool> expressible;
    // A fingerprint of all the MUL form leaves out: the other entries (housing.bin, multis
    // past the index), the map past the patch format's blocks.
    std::uint64_t restPrint = 0;
};

// The map in map0LegacyMUL.uop (UopMapPatcher.cpp).
void MergeMapContainer(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);
void WriteMapContainerBase(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);
void WriteMulMapFromContainer(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);
void ReadMapContainerAsMul(const std::string& container, const std::vector<std::string>& mulFiles, MulReading& reading);

// The multis in MultiCollection.uop (UopMultiPatcher.cpp).
void MergeMultiContainer(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);
void WriteMultiContainerBase(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);
void WriteMulMultiFromContainer(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing);
void ReadMultiContainerAsMul(const std::string& container, const std::vector<std::string>& mulFiles, MulReading& reading);

}  // namespace ostv
