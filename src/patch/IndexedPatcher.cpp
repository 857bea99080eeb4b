/*
 * Builds a new index and data file from a source index and data file plus a patch. The index is
 * walked entry by entry, and each entry comes either from the next patch record, whose data follow
 * in turn in the patch data file, or from the source entry, whose data are copied from the source
 * data file. Data are written end to end, so every entry with data gets a fresh offset in the new
 * data file. Both outputs are flushed, the caller's hook runs, then data and index are committed
 * in that order.
 */
#include "patch/IndexedPatcher.h"

#include <cstring>
#include <string>

#include "patch/BufferedOutput.h"
#include "patch/Damaged.h"
#include "patch/GaugeSteps.h"
#include "patch/LittleEndian.h"
#include "patch/MappedFile.h"
#include "platform/AtomicFile.h"

namespace ostv {

namespace {

// An index entry: the offset at byte 0, the length at byte 4, then 4 more bytes carried over
// unchanged.
constexpr std::size_t kEntrySize = 12;
// A patch record: the 12 bytes of the new entry, then at byte 12 the number of the entry it
// replaces.
constexpr std::size_t kRecordSize = 16;

// The patch records in file order; ends at the first record that does not lie ahead of the
// one applied before it, since the scan has passed its entry.
class PatchRecords {
public:
    explicit PatchRecords(const MappedFile& file) : data_(file.Data()), count_(file.Size() / kRecordSize) {}

    const unsigned char* Current() const { return current_; }
    std::uint32_t Entry() const { return Get32(current_ + 12); }

    void First() { current_ = count_ ? data_ : nullptr; }
    void NextAfter(std::uint32_t applied)
    {
        ++read_;
        current_ = read_ < count_ ? data_ + read_ * kRecordSize : nullptr;
        // Records must rise strictly: with entries 5, 9, 7, applying 9 and then meeting 7 ends the
        // scan, so 7 and every later record are dropped.
        if (current_ && Entry() <= applied)
            current_ = nullptr;
    }

private:
    const unsigned char* data_;
    // Whole records only; MergeIndexed checks that the size is a multiple of 16 before building
    // this.
    std::size_t count_;
    std::size_t read_ = 0;
    const unsigned char* current_ = nullptr;
};

}  // namespace

void MergeIndexed(const IndexedFormat& format, const IndexedFiles& files, const Progress& progress,
                  const std::function<void()>& beforeReplacing)
{
    MappedFile indexSource(files.indexSource);
    MappedFile dataSource(files.dataSource);
    MappedFile patchIndex(files.patchIndex);
    MappedFile patchData(files.patchData);
    AtomicFile indexOutput(files.indexOutput);
    AtomicFile dataOutput(files.dataOutput);

    // For the statics format, 393216 entries × 12 = 4718592 bytes; any bytes after that are not
    // read.
    const std::size_t indexSize = std::size_t{format.entryCount} * kEntrySize;
    if (indexSource.Size() < indexSize)
        throw DamagedFile(indexSource.FormedPath(),
                          "the index is shorter than " + std::to_string(indexSize) + " bytes");
    if (patchIndex.Size() % kRecordSize != 0)
        throw DamagedFile(patchIndex.FormedPath(), "its size is not a multiple of 16 bytes");

    Gauge& gauge = progress.gauge;
    gauge.SetRange(0, static_cast<int>(format.entryCount), 0);

    PatchRecords records(patchIndex);
    records.First();
    if (!format.allocatingMessage.empty())
        progress.Report(format.allocatingMessage);
    progress.Report(format.startMessage);

    // The new index comes out in entry order, so it is streamed like the data.
    GaugeSteps steps(gauge);
    BufferedOutput out(dataOutput);
    BufferedOutput index(indexOutput, kEntrySize * 16384);
    std::uint64_t outPos = 0;
    std::size_t patchPos = 0;
    const unsigned char* const source = indexSource.Data();
    const unsigned char* const data = dataSource.Data();
    const std::size_t dataSize = dataSource.Size();

    // Offsets are 32-bit and 0xFFFFFFFF means "no data": the output cannot grow past that.
    auto place = [&](std::uint32_t length, const std::string& file) {
        // The sum is held below kNoData so that no entry gets the marker as its offset: with
        // outPos 0xFFFFFF00 and length 0x100 the sum reaches 0xFFFFFFFF and throws.
        if (outPos + length >= kNoData)
            throw DamagedFile(file, "the data would grow past 4 GiB");
        const auto at = static_cast<std::uint32_t>(outPos);
        outPos += length;
        return at;
    };

    for (std::uint32_t e = 0; e < format.entryCount; ++e) {
        unsigned char* entry = index.Append(kEntrySize);
        const unsigned char* record = records.Current();
        if (record && records.Entry() == e) {
            // The record's first 12 bytes become the entry; an offset of kNoData keeps the marker
            // and uses no patch data.
            std::memcpy(entry, record, kEntrySize);
            if (Get32(record) != kNoData) {
                const std::uint32_t length = Get32(record + 4);
                // patchPos never exceeds the patch data size, so this subtraction cannot wrap;
                // patch data are taken in record order and never revisited.
                if (length > patchData.Size() - patchPos)
                    throw DamagedFile(patchData.FormedPath(),
                                      "the data of entry " + std::to_string(e) + " are cut short");
                Put32(entry, place(length, patchData.FormedPath()));
                out.WriteMapped(patchData.Data() + patchPos, length);
                patchPos += length;
            }
            records.NextAfter(e);
        } else {
            const unsigned char* src = source + std::size_t{e} * kEntrySize;
            std::memcpy(entry, src, kEntrySize);
            const std::uint32_t offset = Get32(src);
            if (offset != kNoData) {
                const std::uint32_t length = Get32(src + 4);
                // A zero-length entry skips the bounds check and writes nothing, yet still gets
                // the current output position as its offset.
                if (length != 0 && (offset > dataSize || length > dataSize - offset))
                    throw DamagedFile(indexSource.FormedPath(), "entry " + std::to_string(e) +
                                                                    " points outside " + dataSource.FormedPath());
                Put32(entry, place(length, dataSource.FormedPath()));
                if (length != 0)
                    out.WriteMapped(data + offset, length);
            }
        }
        steps.Advance();
    }
    steps.Sync();

    // Both buffers are flushed before the hook, so the commits after it only put finished files in
    // place.
    out.Flush();
    index.Flush();
    if (beforeReplacing)
        beforeReplacing();
    dataOutput.Commit();
    indexOutput.Commit();
}

}  // namespace ostv
