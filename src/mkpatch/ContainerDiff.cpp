// A group that either client keeps in a UOP container: the container is read in the MUL form
// and diffed as MUL files, so that the same patch files serve both kinds of install; where
// they cannot carry what changed, the modified container ships whole as the base file.
#include <filesystem>
#include <random>

#include "mkpatch/Diff.h"
#include "patch/FormatFunctions.h"
#include "patch/InputFile.h"
#include "patch/MapPatcher.h"
#include "patch/UopContainer.h"
#include "platform/Error.h"

namespace fs = std::filesystem;

namespace ostv::mkpatch {

namespace {

// A folder of our own for the MUL forms, removed with what is in it.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::random_device random;
        for (int attempt = 0; attempt < 16 && path_.empty(); ++attempt) {
            const fs::path p = fs::temp_directory_path() / ("ostv-mkpatch-" + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(p, ec))
                path_ = p;
        }
        if (path_.empty())
            throw CannotCreate((fs::temp_directory_path() / "ostv-mkpatch-*").string());
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// One side of the diff: its MUL files, read from the container where it has one.
struct Side {
    GroupPaths mul;
    bool container = false;
    std::string containerPath;
    MulReading reading;
};

Side Read(const Group& group, const DataFormat& format, const GroupPaths& paths, const ScratchFolder& scratch,
          const char* which)
{
    Side side;
    if (!format.IsContainer()) {
        side.mul = paths;
        return side;
    }
    side.container = true;
    side.containerPath = paths.at(0);
    for (const GroupFile& f : group)
        side.mul.push_back(scratch.File(std::string(which) + "-" + std::string(f.dataFile)));
    format.readAsMul(side.containerPath, side.mul, side.reading);
    return side;
}

// The map of a MUL file past the blocks that map patches address, fingerprinted as the
// container's reading fingerprints its own.
std::uint64_t MulMapRest(const std::string& path)
{
    const std::uint64_t limit = std::uint64_t{kMapGeometry.blocksPerPart} * kMapGeometry.parts * kMapBlockSize;
    InputFile in(path);
    uop::Print rest;
    if (in.Size() > limit) {
        in.Seek(limit);
        std::vector<unsigned char> piece(std::size_t{1} << 20);
        while (in.Remaining()) {
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(in.Remaining(), piece.size()));
            in.ReadExactly(piece.data(), n);
            rest.Add({piece.data(), n});
        }
    }
    return rest.Value();
}

// Why the patch files cannot carry the modified container's change; empty when they can.
std::string Inexpressible(const Group& group, const Side& from, const Side& to)
{
    if (!to.container)
        return {};
    const std::string name(group.row->uopFormat->data->dataFile);
    if (from.container && from.reading.restPrint != to.reading.restPrint)
        return "the modified " + name + " changes what the patch files of the group cannot hold";
    if (!from.container && group.format == Format::Map && MulMapRest(from.mul.at(0)) != to.reading.restPrint)
        return "the modified " + name + " changes the map past the blocks that map patches reach";
    for (std::size_t id = 0; id < to.reading.expressible.size(); ++id) {
        const bool changed = !from.container || from.reading.entryPrints.at(id) != to.reading.entryPrints[id];
        if (changed && !to.reading.expressible[id])
            return "multi " + std::to_string(id) + " of the modified " + name +
                   " has items that multi.mul cannot hold (flags other than 0 and 1, or cliloc numbers)";
    }
    return {};
}

DiffResult ShipContainer(const Group& group, const Side& to, GroupOutput& out, const std::string& reason)
{
    out.Drop();
    InputFile in(to.containerPath);
    OutputFile& file = out.File(group.row->data.baseSuffix);
    std::vector<unsigned char> piece(std::size_t{1} << 20);
    while (in.Remaining()) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(in.Remaining(), piece.size()));
        in.ReadExactly(piece.data(), n);
        file.Write(piece.data(), n);
    }
    DiffResult r;
    r.kind = DiffResult::Kind::Base;
    r.summary = "shipped whole as the base file " + std::string(group.row->data.baseSuffix).substr(1) +
                ", a UOP container (" + reason + ")";
    return r;
}

}  // namespace

DiffResult DiffWithContainers(const Group& group, const DataFormat& originalFormat, const DataFormat& modifiedFormat,
                              const GroupPaths& original, const GroupPaths& modified, GroupOutput& out,
                              const std::function<DiffResult(const GroupPaths&, const GroupPaths&)>& diffMul)
{
    const ScratchFolder scratch;
    const Side from = Read(group, originalFormat, original, scratch, "original");
    const Side to = Read(group, modifiedFormat, modified, scratch, "modified");
    if (const std::string reason = Inexpressible(group, from, to); !reason.empty())
        return ShipContainer(group, to, out, reason);
    DiffResult r = diffMul(from.mul, to.mul);
    // The MUL form of a container as a base file would lose what only the container holds.
    if (r.kind == DiffResult::Kind::Base && to.container)
        return ShipContainer(group, to, out, r.summary);
    if (from.container || to.container)
        r.notes.push_back("read from " + std::string(from.container ? "the original's " : "") +
                          (from.container && to.container ? "and " : "") +
                          (to.container ? "the modified " : "") + std::string(group.row->uopFormat->data->dataFile));
    return r;
}

}  // namespace ostv::mkpatch
