#include "mkpatch/Groups.h"

namespace ostv::mkpatch {

namespace {

Group Make(const FileGroup& row)
{
    Group g{&row, Format::Map, nullptr, {}, 0};
    switch (row.id) {
    case GroupId::Statics:
        g.format = Format::Indexed;
        g.indexed = &kStaticsFormat;
        break;
    case GroupId::Multi:
        g.format = Format::Indexed;
        g.indexed = &kMultiFormat;
        break;
    case GroupId::Map:
        g.format = Format::Map;
        break;
    case GroupId::Verdata:
        g.format = Format::Verdata;
        break;
    }
    if (row.index)
        g.files[g.fileCount++] = *row.index;
    g.files[g.fileCount++] = row.data;
    return g;
}

}  // namespace

const std::array<Group, 4>& Groups()
{
    static const std::array<Group, 4> groups{Make(kFileGroups[0]), Make(kFileGroups[1]), Make(kFileGroups[2]),
                                             Make(kFileGroups[3])};
    return groups;
}

}  // namespace ostv::mkpatch
