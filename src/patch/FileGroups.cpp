#include "patch/FileGroups.h"

namespace ostv {

namespace {

constexpr std::uint64_t kStaticsSizes[] = {21971754, 19171873};
constexpr std::uint64_t kMultiSizes[] = {341208};

// clang-format off
constexpr GroupFile kStaticsData{
    "statics0.mul", "statics0.mul", "_statics0.org", "_statics0.pch",
    "Backup_Message001", "Backup_Message001_Error001", kStaticsSizes, "Backup_Message001_Error002",
    "Statics_CopyFile2", "Statics_CopyFile2Error", "Statics_CopyBaseFile2", "Statics_CopyBaseFile2Error",
    "Repair_Message002", "Repair_Message002_Error003", "Repair_Message002_Error001", "Repair_Message002_Error002"};
// The first repair file has two messages only: a missing source shares the attribute one.
constexpr GroupFile kStaticsIndex{
    "staidx0.mul", "staidx0.mul", "_staidx0.org", "_staidx0.pch",
    "Backup_Message002", "Backup_Message002_Error001", {}, {},
    "Statics_CopyFile1", "Statics_CopyFile1Error", "Statics_CopyBaseFile1", "Statics_CopyBaseFile1Error",
    "Repair_Message001", "Repair_Message001_Error002", "Repair_Message001_Error001", "Repair_Message001_Error002"};
constexpr GroupFile kMapData{
    "map0.mul", "map0.mul", "_map0.org", "_map0.pch",
    "Backup_Message003", "Backup_Message003_Error001", {}, {},
    "Map_CopyFile", "Map_CopyFileError", "Map_CopyBaseFile", "Map_CopyBaseFileError",
    "Repair_Message003", "Repair_Message003_Error003", "Repair_Message003_Error001", "Repair_Message003_Error002"};
constexpr GroupFile kMultiData{
    "multi.mul", "Multi.mul", "_Multi.org", "_Multi.pch",
    "Backup_Message005", "Backup_Message005_Error001", kMultiSizes, "Backup_Message005_Error002",
    "Multi_CopyFile2", "Multi_CopyFile2Error", "Multi_CopyBaseFile2", "Multi_CopyBaseFile2Error",
    "Repair_Message005", "Repair_Message005_Error003", "Repair_Message005_Error001", "Repair_Message005_Error002"};
constexpr GroupFile kMultiIndex{
    "multi.idx", "Multi.idx", "_Multiidx.org", "_Multiidx.pch",
    "Backup_Message004", "Backup_Message004_Error001", {}, {},
    "Multi_CopyFile1", "Multi_CopyFile1Error", "Multi_CopyBaseFile1", "Multi_CopyBaseFile1Error",
    "Repair_Message004", "Repair_Message004_Error003", "Repair_Message004_Error001", "Repair_Message004_Error002"};
constexpr GroupFile kVerdataData{
    "verdata.mul", "Verdata.mul", "_Verdata.org", "_Verdata.pch",
    "Backup_Message006", "Backup_Message006_Error001", {}, {},
    "Verdata_CopyFile", "Verdata_CopyFileError", "Verdata_CopyBaseFile", "Verdata_CopyBaseFileError",
    "Repair_Message006", "Repair_Message006_Error003", "Repair_Message006_Error001", "Repair_Message006_Error002"};
// clang-format on

}  // namespace

//                                   restore  base copy  base copy
//                                   sets flag sets flag index first
const std::array<FileGroup, 4> kFileGroups{{
    {GroupId::Statics, "statics", "PSStatic", &PatchFlags::statics, "PatchStatics", "Statics_Checking",
     "Statics_Alreadyinstalled", kStaticsData, &kStaticsIndex, true, false, true},
    {GroupId::Map, "map", "PSMap", &PatchFlags::map, "PatchMap", "Map_Checking", "Map_Alreadyinstalled", kMapData,
     nullptr, false, false, false},
    {GroupId::Multi, "multi", "PSMulti", &PatchFlags::multi, "PatchMulti", "Multi_Checking", "Multi_Alreadyinstalled",
     kMultiData, &kMultiIndex, true, true, false},
    {GroupId::Verdata, "verdata", "PSVerdata", &PatchFlags::verdata, "PatchVerdata", "Verdata_Checking",
     "Verdata_Alreadyinstalled", kVerdataData, nullptr, true, true, false},
}};

const FileGroup& Group(GroupId id) { return kFileGroups[static_cast<std::size_t>(id)]; }

std::array<const GroupFile*, 6> RepairOrder()
{
    return {&kStaticsIndex, &kStaticsData, &kMapData, &kMultiIndex, &kMultiData, &kVerdataData};
}

}  // namespace ostv
