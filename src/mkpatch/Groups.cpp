/*
 * Builds, once, the four Group views of the file group catalogue, each paired with its patch
 * format and its files listed index first, then data.
 */
#include "mkpatch/Groups.h"

namespace ostv::mkpatch {

namespace {

// The patch format of each group: how its patch files say what changed.
struct PatchFormatOf {
    GroupId id;
    Format format;
    const IndexedFormat* indexed;
};
// Looked up by the GroupId value used as an index, so the rows must stay in the enum's order.
constexpr PatchFormatOf kPatchFormats[] = {
    {GroupId::Statics, Format::Indexed, &kStaticsFormat},
    {GroupId::Map, Format::Map, nullptr},
    {GroupId::Multi, Format::Indexed, &kMultiFormat},
    {GroupId::Verdata, Format::Verdata, nullptr},
};

// fileCount ends at 2 when the row has an index file and at 1 when it has only data.
Group Make(const FileGroup& row)
{
    const PatchFormatOf& f = kPatchFormats[static_cast<std::size_t>(row.id)];
    Group g{&row, f.format, f.indexed, {}, 0};
    if (row.index)
        g.files[g.fileCount++] = *row.index;
    g.files[g.fileCount++] = row.data;
    return g;
}

}  // namespace

const std::array<Group, kGroupCount>& Groups()
{
    // A function-local static: built on the first call and shared by every later one.
    static const std::array<Group, kGroupCount> groups{Make(kFileGroups[0]), Make(kFileGroups[1]),
                                                       Make(kFileGroups[2]), Make(kFileGroups[3])};
    return groups;
}

}  // namespace ostv::mkpatch
