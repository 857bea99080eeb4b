/*
 * Fills in the catalogue that FileGroups.h declares. GroupFile rows name each client file, its
 * backup and patch-set suffixes and its messages. DataFormat rows bind each group's MUL and UOP
 * form to its merge, write and read functions, and kFileGroups ties these into the four groups in
 * launch order. All rows are constant, so callers only read them through Group, RepairOrder and
 * the layout functions. DetectClientLayout starts from the MUL layout and swaps in a group's UOP
 * format only when the install shows the mark file and, for an optional container, the container
 * itself; Describe reports that choice.
 */
#include "patch/FileGroups.h"

#include "patch/FormatFunctions.h"
#include "platform/Files.h"
#include "platform/ProgramTexts.h"
#include "settings/GameDirectory.h"

namespace ostv {

namespace {

// MulBackupFault refuses to save a statics0.mul whose size matches neither value as the original;
// rows with an empty list, like the map data, are saved without a size test.
constexpr std::uint64_t kStaticsSizes[] = {21971754, 19171873};
// The one size that MulBackupFault accepts for multi.mul.
constexpr std::uint64_t kMultiSizes[] = {341208};

using M = Message;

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
// The game file is matched as "multi.mul", while the backup copy is used as an install's source
// under the spelling "Multi.mul".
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

// The containers: the same patch set files; the language pack has no items for them, so their
// lines are the program's own. A CD without them is no fault: they are not looked for then.
using P = ProgramText;
// Container lines are built by the program with the container's name as the argument, since the
// language pack has no items for them.
constexpr Message MapLine(P text) { return M::Own(text, "map0LegacyMUL.uop"); }
constexpr Message MultiLine(P text) { return M::Own(text, "MultiCollection.uop"); }
// Shares "_map0.org" and "_map0.pch" with kMapData, so one set's map files serve both layouts. It
// has no size list, because the structure check refuses a damaged container, and no repairNotFound
// message, so the repair skips the file when the CD lacks it.
constexpr GroupFile kMapContainer{
    "map0LegacyMUL.uop", "map0LegacyMUL.uop", "_map0.org", "_map0.pch",
    MapLine(P::SavingFile), MapLine(P::CouldNotSaveFile), {},
    MapLine(P::ContainerDamagedNotSaved),
    MapLine(P::RestoringFile), MapLine(P::CouldNotRestoreFile),
    MapLine(P::CopyingSetMapInto),
    MapLine(P::CouldNotCopySetMapInto),
    MapLine(P::CopyingFile), {}, MapLine(P::CouldNotCopyFile),
    MapLine(P::CouldNotMakeCopyWritable)};
constexpr GroupFile kMultiContainer{
    "MultiCollection.uop", "MultiCollection.uop", "_Multi.org", "_Multi.pch",
    MultiLine(P::SavingFile), MultiLine(P::CouldNotSaveFile), {},
    MultiLine(P::ContainerDamagedNotSaved),
    MultiLine(P::RestoringFile), MultiLine(P::CouldNotRestoreFile),
    MultiLine(P::CopyingSetMultisInto),
    MultiLine(P::CouldNotCopySetMultisInto),
    MultiLine(P::CopyingFile), {}, MultiLine(P::CouldNotCopyFile),
    MultiLine(P::CouldNotMakeCopyWritable)};

//                                kind                  name                   data              index          index is a client file
constexpr DataFormat kStaticsMul{FormatKind::MulPair,  "MUL pair",            &kStaticsData,    &kStaticsIndex, true,
                                 {}, MulBackupFault, MergeStatics, nullptr, nullptr};
// A map in a MUL install is one file with no index.
constexpr DataFormat kMapMul{    FormatKind::Mul,      "MUL file",            &kMapData,        nullptr,        false,
                                 {}, MulBackupFault, MergeMulMap, WriteMulMapFromContainer, nullptr};
// Only the UOP formats carry a start message, reported when their merge begins.
constexpr DataFormat kMapUop{    FormatKind::UopMap,   "UOP map container",   &kMapContainer,   nullptr,        false,
                                 MapLine(P::PatchingFile), ContainerBackupFault, MergeMapContainer,
                                 WriteMapContainerBase, ReadMapContainerAsMul};
// The client's multi.idx counts as a client file here, so it is saved, restored and repaired along
// with multi.mul.
constexpr DataFormat kMultiMul{  FormatKind::MulPair,  "MUL pair",            &kMultiData,      &kMultiIndex,   true,
                                 {}, MulBackupFault, MergeMulMulti, WriteMulMultiFromContainer, nullptr};
// The index is set but not a client file: SetFiles yields the container and multi.idx, while
// ClientFiles yields only the container. The set's index files are used, but the client's own
// multi.idx is neither saved nor restored.
constexpr DataFormat kMultiUop{  FormatKind::UopMulti, "UOP multi container", &kMultiContainer, &kMultiIndex,   false,
                                 MultiLine(P::PatchingFile), ContainerBackupFault, MergeMultiContainer,
                                 WriteMultiContainerBase, ReadMultiContainerAsMul};
constexpr DataFormat kVerdataMul{FormatKind::Mul,      "MUL file",            &kVerdataData,    nullptr,        false,
                                 {}, MulBackupFault, MergeMulVerdata, nullptr, nullptr};
// clang-format on

}  // namespace

// Example: kMultiMul gives {multi.mul, multi.idx}; kMultiUop gives {MultiCollection.uop} alone,
// because its index is not a client file.
std::vector<const GroupFile*> DataFormat::ClientFiles() const
{
    if (index && indexIsClientFile)
        return {data, index};
    return {data};
}

// Unlike ClientFiles, this includes any index whether or not the client reads it, since the set
// ships index patches for containers too.
std::vector<const GroupFile*> DataFormat::SetFiles() const
{
    if (index)
        return {data, index};
    return {data};
}

//                                   restore  base copy  base copy
//                                   sets flag sets flag index first  MUL install  UOP install  container optional
const std::array<FileGroup, kGroupCount> kFileGroups{{
    {GroupId::Statics, "statics", "PSStatic", &PatchFlags::statics, "PatchStatics", "Statics_Checking",
     "Statics_Alreadyinstalled", kStaticsData, &kStaticsIndex, true, false, true, &kStaticsMul, nullptr, false},
    {GroupId::Map, "map", "PSMap", &PatchFlags::map, "PatchMap", "Map_Checking", "Map_Alreadyinstalled", kMapData,
     nullptr, false, false, false, &kMapMul, &kMapUop, false},
    {GroupId::Multi, "multi", "PSMulti", &PatchFlags::multi, "PatchMulti", "Multi_Checking", "Multi_Alreadyinstalled",
     kMultiData, &kMultiIndex, true, true, false, &kMultiMul, &kMultiUop, true},
    {GroupId::Verdata, "verdata", "PSVerdata", &PatchFlags::verdata, "PatchVerdata", "Verdata_Checking",
     "Verdata_Alreadyinstalled", kVerdataData, nullptr, true, true, false, &kVerdataMul, nullptr, false},
}};

// Indexes by the enum's value, so the rows of kFileGroups must stay in GroupId order: Statics,
// Map, Multi, Verdata.
const FileGroup& Group(GroupId id) { return kFileGroups[static_cast<std::size_t>(id)]; }

// Within each group the index comes before the data, and the map and verdata have no index. The
// two containers come last; their empty repairNotFound means a CD without them is not a fault.
std::vector<const GroupFile*> RepairOrder()
{
    return {&kStaticsIndex, &kStaticsData, &kMapData, &kMultiIndex, &kMultiData, &kVerdataData,
            &kMapContainer, &kMultiContainer};
}

// Every row has a mulFormat, so all four slots are filled and Of never dereferences null; uop
// stays false.
ClientLayout MulLayout()
{
    ClientLayout layout;
    for (const FileGroup& g : kFileGroups)
        layout.formats[static_cast<std::size_t>(g.id)] = g.mulFormat;
    return layout;
}

// Example: with MainMisc.uop present but no MultiCollection.uop, the map becomes UOP because its
// container is not optional. The multis stay MUL because their container is optional and missing,
// and statics and verdata stay MUL because they have no UOP format.
ClientLayout DetectClientLayout(const GameDirectory& dir)
{
    ClientLayout layout = MulLayout();
    // A MUL install returns here with the MUL layout unchanged.
    layout.uop = FileExists(dir.File(kUopMark));
    if (!layout.uop)
        return layout;
    for (const FileGroup& g : kFileGroups)
        if (g.uopFormat && (!g.containerOptional || FileExists(dir.File(g.uopFormat->data->dataFile))))
            layout.formats[static_cast<std::size_t>(g.id)] = g.uopFormat;
    return layout;
}

// Without the mark file the text is the plain MUL line. Otherwise the container data files of the
// groups whose chosen format is a container are joined with ", " after ": ". When no group uses a
// container, the UOP line stands alone.
std::string ClientLayout::Describe() const
{
    if (!uop)
        return Tr(ProgramText::LayoutMul);
    std::string out = Tr(ProgramText::LayoutUop, {{"mark", std::string(kUopMark)}});
    std::string containers;
    for (const FileGroup& g : kFileGroups)
        if (Of(g.id).IsContainer())
            containers += (containers.empty() ? "" : ", ") + std::string(Of(g.id).data->dataFile);
    return out + (containers.empty() ? "" : ": " + containers);
}

}  // namespace ostv
