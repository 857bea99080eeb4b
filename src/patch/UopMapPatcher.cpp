#include "patch/UopMapPatcher.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "patch/Damaged.h"
#include "patch/FormatFunctions.h"
#include "patch/LittleEndian.h"
#include "patch/UopContainer.h"
#include "platform/AtomicFile.h"
#include "platform/Files.h"
#include "platform/ProgramTexts.h"

namespace ostv {

namespace {

constexpr std::size_t kRecordSize = 4 + kMapBlockSize;
constexpr std::size_t kCopyPiece = std::size_t{1} << 20;
const std::uint64_t kPatchBlocks = std::uint64_t{kMapGeometry.blocksPerPart} * kMapGeometry.parts;

// The map's chunks in map order: chunk 0, 1, ... up to the first name the table lacks.
std::vector<uop::Entry> FindChunks(const uop::Table& table)
{
    std::vector<uop::Entry> chunks;
    for (std::uint32_t i = 0;; ++i) {
        const uop::Entry* e = table.Find(uop::NameHash(uop::MapChunkName(i)));
        if (!e)
            return chunks;
        chunks.push_back(*e);
    }
}

// Chunks that a patch changes in place: stored as they are, each but the last a whole chunk.
void CheckPlain(const std::vector<uop::Entry>& chunks, const std::string& name)
{
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        const uop::Entry& e = chunks[i];
        if (e.compression != uop::kStored || e.stored != e.size)
            throw DamagedFile(name, "map chunk " + std::to_string(i) + " is not stored as plain bytes");
        if (i + 1 < chunks.size() && e.stored != kChunkSize)
            throw DamagedFile(name, "map chunk " + std::to_string(i) + " holds " + std::to_string(e.stored) +
                                        " bytes, not " + std::to_string(kChunkSize));
    }
}

std::uint64_t MapLength(const std::vector<uop::Entry>& chunks)
{
    std::uint64_t length = 0;
    for (const uop::Entry& e : chunks)
        length += e.size;
    return length;
}

struct Record {
    std::uint32_t block;
    std::uint64_t at;  // of the new block in the patch file
};

// What a launch applies of a map patch: records in ascending block order below the patch
// format's limit, up to the first that is not. A single byte after the last record is never read.
std::vector<Record> ReadRecords(InputFile& patch)
{
    if (patch.Size() % kRecordSize > 1)
        throw DamagedFile(patch.FormedPath(), "the last record is cut short");
    std::vector<Record> records;
    unsigned char record[kRecordSize];
    while (patch.Remaining() >= kRecordSize) {
        const std::uint64_t at = patch.Position() + 4;
        patch.ReadExactly(record, sizeof record);
        const std::uint32_t block = Get32(record);
        if (block >= kPatchBlocks || (!records.empty() && block <= records.back().block))
            break;
        records.push_back({block, at});
    }
    return records;
}

// The map of one patch: source chunks, with the base's bytes and the patch's blocks laid over.
class MapLayers {
public:
    MapLayers(uop::Source& source, InputFile* base, InputFile* patch, std::vector<Record> records)
        : source_(source), base_(base), patch_(patch), records_(std::move(records))
    {
    }

    // The records of chunk c: a run of the sorted records.
    std::pair<std::size_t, std::size_t> RecordsOf(std::uint32_t c) const
    {
        auto below = [](const Record& r, std::uint64_t block) { return r.block < block; };
        const auto first = std::lower_bound(records_.begin(), records_.end(), std::uint64_t{c} * kChunkBlocks, below);
        const auto last = std::lower_bound(first, records_.end(), std::uint64_t{c + 1} * kChunkBlocks, below);
        return {static_cast<std::size_t>(first - records_.begin()), static_cast<std::size_t>(last - records_.begin())};
    }

    bool BaseCovers(std::uint32_t c) const { return base_ && std::uint64_t{c} * kChunkSize < base_->Size(); }

    // The new content of chunk c (entry e) into `content`; returns whether it differs from the
    // source, and updates `adler` to the new content's checksum.
    bool Build(std::uint32_t c, const uop::Entry& e, std::vector<unsigned char>& content, std::uint32_t& adler)
    {
        content.resize(e.stored);
        source_.ReadAt(e.DataStart(), content.data(), content.size());
        bool changed = false;
        if (BaseCovers(c)) {
            const std::uint64_t from = std::uint64_t{c} * kChunkSize;
            const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(e.stored, base_->Size() - from));
            piece_.resize(n);
            base_->Seek(from);
            base_->ReadExactly(piece_.data(), n);
            if (std::memcmp(content.data(), piece_.data(), n) != 0) {
                adler = uop::AdlerAfterReplacing(adler, e.stored, 0, {content.data(), n}, piece_);
                std::memcpy(content.data(), piece_.data(), n);
                changed = true;
            }
        }
        // The chunk's records lie end to end in the patch: read at once.
        const auto [first, last] = RecordsOf(c);
        if (first == last)
            return changed;
        const std::uint64_t from = records_[first].at - 4;
        piece_.resize(static_cast<std::size_t>(records_[last - 1].at + kMapBlockSize - from));
        patch_->ReadAt(from, piece_.data(), piece_.size());
        for (std::size_t r = first; r < last; ++r) {
            const unsigned char* block = piece_.data() + (records_[r].at - from);
            const std::size_t at = std::size_t{records_[r].block % kChunkBlocks} * kMapBlockSize;
            if (at + kMapBlockSize > content.size())
                throw DamagedFile(source_.Name(), "map chunk " + std::to_string(c) + " is too short for block " +
                                                      std::to_string(records_[r].block));
            if (std::memcmp(content.data() + at, block, kMapBlockSize) == 0)
                continue;
            adler = uop::AdlerAfterReplacing(adler, e.stored, at, {content.data() + at, kMapBlockSize},
                                             {block, kMapBlockSize});
            std::memcpy(content.data() + at, block, kMapBlockSize);
            changed = true;
        }
        return changed;
    }

private:
    uop::Source& source_;
    InputFile* base_;
    InputFile* patch_;
    std::vector<Record> records_;
    std::vector<unsigned char> piece_;
};

void CopyRange(uop::Source& source, std::uint64_t from, std::uint64_t to, AtomicFile& out, std::vector<unsigned char>& buffer)
{
    buffer.resize(kCopyPiece);
    while (from < to) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(to - from, kCopyPiece));
        source.ReadAt(from, buffer.data(), n);
        out.Write(buffer.data(), n);
        from += n;
    }
}

}  // namespace

void PatchMapContainer(const std::string& sourcePath, const std::string& mulBase, const std::string& patchPath,
                       const std::string& output, const Progress& progress, const std::function<void()>& beforeReplacing)
{
    uop::FileSource source(sourcePath);
    std::optional<InputFile> base;
    if (!mulBase.empty())
        base.emplace(mulBase);
    std::optional<InputFile> patch;
    if (!patchPath.empty())
        patch.emplace(patchPath);
    AtomicFile out(output);

    const uop::Table table = uop::ReadTable(source);
    const std::vector<uop::Entry> chunks = FindChunks(table);
    CheckPlain(chunks, source.Name());
    const std::uint64_t length = MapLength(chunks);
    if (length < kPatchBlocks * kMapBlockSize)
        throw DamagedFile(source.Name(), "its map holds " + std::to_string(length / kMapBlockSize) +
                                             " blocks, fewer than " + std::to_string(kPatchBlocks));
    if (base && base->Size() > length)
        throw Error(Tr(ProgramText::MapBaseTooLong, {{"base", base->FormedPath()},
                                                     {"size", std::to_string(base->Size())},
                                                     {"file", source.Name()},
                                                     {"length", std::to_string(length)}}));
    MapLayers layers(source, base ? &*base : nullptr, patch ? &*patch : nullptr,
                     patch ? ReadRecords(*patch) : std::vector<Record>{});

    // The chunks a layer reaches, in the order their bytes lie in the file.
    std::vector<std::uint32_t> touched;
    for (std::uint32_t c = 0; c < chunks.size(); ++c) {
        const auto [first, last] = layers.RecordsOf(c);
        if (first != last || layers.BaseCovers(c))
            touched.push_back(c);
    }
    std::sort(touched.begin(), touched.end(),
              [&](std::uint32_t a, std::uint32_t b) { return chunks[a].offset < chunks[b].offset; });

    Gauge& gauge = progress.gauge;
    const int steps = std::max<int>(1, static_cast<int>(touched.size()));
    gauge.SetRange(0, steps, 0);
    std::vector<unsigned char> buffer, content;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> checksums;  // table entry, new Adler-32
    std::uint64_t at = 0;
    for (const std::uint32_t c : touched) {
        const uop::Entry& e = chunks[c];
        CopyRange(source, at, e.DataStart(), out, buffer);
        std::uint32_t adler = e.adler;
        if (layers.Build(c, e, content, adler))
            checksums.push_back({e.slot + 28, adler});
        out.Write(content.data(), content.size());
        at = e.End();
        gauge.Advance();
    }
    CopyRange(source, at, source.Size(), out, buffer);
    // The table usually lies before the chunks it describes: its checksums are set last.
    for (const auto& [slot, adler] : checksums) {
        unsigned char bytes[4];
        Put32(bytes, adler);
        out.Rewrite(slot, bytes, sizeof bytes);
    }
    gauge.SetPosition(steps);
    if (beforeReplacing)
        beforeReplacing();
    out.Commit();
}

void WriteMapFromContainer(const std::string& sourcePath, const std::string& output,
                           const std::function<void()>& beforeReplacing)
{
    uop::FileSource source(sourcePath);
    AtomicFile out(output);
    const uop::Table table = uop::ReadTable(source);
    for (const uop::Entry& e : FindChunks(table)) {
        const std::vector<unsigned char> content = uop::Unpack(source, e);
        out.Write(content.data(), content.size());
    }
    if (beforeReplacing)
        beforeReplacing();
    out.Commit();
}

std::string ContainerBackupFault(const GroupFile&, const std::string& path)
{
    // A missing container is no damage: its copy fails and says so.
    if (!FileExists(path))
        return {};
    try {
        uop::FileSource source(path);
        uop::ReadTable(source);
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

void MergeMapContainer(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing)
{
    const FileStep& s = plan.steps.at(0);
    Report(progress, plan.format->startMessage);
    // The set's base: a container is the source itself, a MUL map is laid over the saved one.
    if (s.source == plan.savedContainer || uop::IsContainer(s.source))
        PatchMapContainer(s.source, {}, s.patch, s.output, progress, beforeReplacing);
    else
        PatchMapContainer(plan.savedContainer, s.source, s.patch, s.output, progress, beforeReplacing);
}

void WriteMapContainerBase(const GroupPlan& plan, const Progress& progress, const std::function<void()>& beforeReplacing)
{
    const FileStep& s = plan.steps.at(0);
    PatchMapContainer(plan.savedContainer, s.source, {}, s.output, progress, beforeReplacing);
}

void WriteMulMapFromContainer(const GroupPlan& plan, const Progress&, const std::function<void()>& beforeReplacing)
{
    const FileStep& s = plan.steps.at(0);
    WriteMapFromContainer(s.source, s.output, beforeReplacing);
}

void ReadMapContainerAsMul(const std::string& container, const std::vector<std::string>& mulFiles, MulReading& reading)
{
    uop::FileSource source(container);
    const uop::Table table = uop::ReadTable(source);
    const std::vector<uop::Entry> chunks = FindChunks(table);
    // The patch format's blocks go to the MUL file; the rest of the map, and any other entry,
    // into the fingerprint of what it leaves out.
    AtomicFile out(mulFiles.at(0));
    uop::Print rest;
    std::uint64_t at = 0;
    const std::uint64_t limit = kPatchBlocks * kMapBlockSize;
    for (const uop::Entry& e : chunks) {
        const std::vector<unsigned char> content = uop::Unpack(source, e);
        const auto inMul = static_cast<std::size_t>(std::min<std::uint64_t>(content.size(), limit > at ? limit - at : 0));
        out.Write(content.data(), inMul);
        rest.Add({content.data() + inMul, content.size() - inMul});
        at += content.size();
    }
    for (const uop::Entry& e : table.entries) {
        if (std::none_of(chunks.begin(), chunks.end(), [&](const uop::Entry& c) { return c.hash == e.hash; })) {
            rest.Add(e.hash);
            rest.Add(uop::Unpack(source, e));
        }
    }
    reading.restPrint = rest.Value();
    out.Commit();
}

}  // namespace ostv
