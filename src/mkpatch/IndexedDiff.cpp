// Statics and multi: an index of 12-byte entries over a data file. Entries are compared by
// what a launch carries over (data, length and extra; for an entry without data its length
// and extra), never by their offsets, which move whenever data before them change size.
#include <cstring>
#include <string>

#include "mkpatch/Diff.h"
#include "patch/Damaged.h"
#include "patch/LittleEndian.h"
#include "patch/MappedFile.h"

namespace ostv::mkpatch {

namespace {

constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kRecordSize = 16;

struct Indexed {
    MappedFile index;
    MappedFile data;

    // Read from start to end: the pages come in as they are read, in step with the reading,
    // rather than all of them before it starts.
    Indexed(const std::string& indexPath, const std::string& dataPath)
        : index(indexPath, MappedFile::Paging::Later), data(dataPath, MappedFile::Paging::Later)
    {
    }

    std::size_t Entries() const { return index.Size() / kEntrySize; }
    const unsigned char* Entry(std::uint32_t e) const { return index.Data() + std::size_t{e} * kEntrySize; }

    // Every entry with data must lie inside the data file.
    void Validate() const
    {
        const std::size_t size = data.Size();
        for (std::size_t e = 0; e < Entries(); ++e) {
            const unsigned char* p = index.Data() + e * kEntrySize;
            const std::uint32_t offset = Get32(p);
            const std::uint32_t length = Get32(p + 4);
            if (offset != kNoData && length != 0 && (offset > size || length > size - offset))
                throw DamagedFile(index.FormedPath(),
                                  "entry " + std::to_string(e) + " points outside " + data.FormedPath());
        }
    }

    // The data in entry order, end to end and nothing else: the form a launch writes.
    bool Packed(std::uint32_t entryCount) const
    {
        std::uint64_t at = 0;
        for (std::uint32_t e = 0; e < entryCount; ++e) {
            const unsigned char* p = Entry(e);
            if (Get32(p) == kNoData)
                continue;
            if (Get32(p) != at)
                return false;
            at += Get32(p + 4);
        }
        return at == data.Size();
    }
};

// memcmp, which must not see the null pointer of an empty file.
bool SameRun(const unsigned char* a, const unsigned char* b, std::size_t size)
{
    return size == 0 || std::memcmp(a, b, size) == 0;
}

bool SameEntry(const Indexed& a, const unsigned char* ea, const Indexed& b, const unsigned char* eb)
{
    const bool aEmpty = Get32(ea) == kNoData;
    const bool bEmpty = Get32(eb) == kNoData;
    if (aEmpty != bEmpty || std::memcmp(ea + 4, eb + 4, 8) != 0)
        return false;
    const std::uint32_t length = Get32(ea + 4);
    return aEmpty || length == 0 || std::memcmp(a.data.Data() + Get32(ea), b.data.Data() + Get32(eb), length) == 0;
}

// Where the bytes first differ; `size` when they do not.
std::uint64_t FirstDifference(const unsigned char* a, const unsigned char* b, std::uint64_t size)
{
    constexpr std::uint64_t kStep = 64;
    std::uint64_t at = 0;
    while (size - at >= kStep && std::memcmp(a + at, b + at, kStep) == 0)
        at += kStep;
    while (at < size && a[at] == b[at])
        ++at;
    return at;
}

// The first entry from `first` on that may differ. Entries whose data lie end to end in both
// files, with the same lengths and extras, are compared half a kilobyte of data at a time, not
// one by one: most entries of a modified client are unchanged, and a comparison per entry
// cost more than reading the files.
std::uint32_t FirstEntryToCompare(const Indexed& a, const Indexed& b, std::uint32_t first, std::uint32_t entryCount)
{
    constexpr std::uint64_t kPiece = 512;
    std::uint32_t e = first;
    while (e < entryCount) {
        const std::uint32_t aStart = Get32(a.Entry(e));
        const std::uint32_t bStart = Get32(b.Entry(e));
        std::uint64_t bytes = 0;
        std::uint32_t end = e;
        for (; end < entryCount && bytes < kPiece; ++end) {
            const unsigned char* ea = a.Entry(end);
            const unsigned char* eb = b.Entry(end);
            if (Get32(ea) == kNoData || Get32(eb) == kNoData || Get32(ea) != aStart + bytes ||
                Get32(eb) != bStart + bytes || std::memcmp(ea + 4, eb + 4, 8) != 0)
                break;
            bytes += Get32(ea + 4);
        }
        if (end == e)
            return e;
        const unsigned char* da = a.data.Data() + aStart;
        const unsigned char* db = b.data.Data() + bStart;
        if (!SameRun(da, db, bytes)) {
            const std::uint64_t differs = FirstDifference(da, db, bytes);
            for (std::uint64_t before = 0;; ++e) {
                before += Get32(a.Entry(e) + 4);
                if (before > differs)
                    return e;
            }
        }
        e = end;
    }
    return e;
}

}  // namespace

DiffResult DiffIndexed(const Group& group, std::uint32_t entryCount, const GroupPaths& original,
                       const GroupPaths& modified, GroupOutput& out)
{
    const std::size_t indexSize = std::size_t{entryCount} * kEntrySize;
    std::string reason;
    {
        Indexed from(original.at(0), original.at(1));
        Indexed to(modified.at(0), modified.at(1));
        from.Validate();
        to.Validate();

        const bool sameSize = from.index.Size() == to.index.Size() && from.data.Size() == to.data.Size();
        if (sameSize && SameRun(from.index.Data(), to.index.Data(), from.index.Size()) &&
            SameRun(from.data.Data(), to.data.Data(), from.data.Size()))
            return {DiffResult::Kind::Unchanged, "unchanged", {}};

        if (from.index.Size() < indexSize)
            reason = "the original " + std::string(group.files[0].dataFile) + " is shorter than " +
                     std::to_string(indexSize) + " bytes";
        else if (to.index.Size() != indexSize)
            reason = "the modified " + std::string(group.files[0].dataFile) + " is not " +
                     std::to_string(indexSize) + " bytes long";
        if (reason.empty()) {
            DiffResult r;
            std::uint32_t changed = 0, emptied = 0;
            std::uint64_t dataBytes = 0;
            OutputFile* records = nullptr;
            OutputFile* data = nullptr;
            for (std::uint32_t e = 0; e < entryCount; ++e) {
                e = FirstEntryToCompare(from, to, e, entryCount);
                if (e == entryCount)
                    break;
                const unsigned char* a = from.Entry(e);
                const unsigned char* b = to.Entry(e);
                if (SameEntry(from, a, to, b))
                    continue;
                if (!records) {
                    // A launch needs both patch files, the data one even when it stays empty.
                    records = &out.File(group.files[0].patchSuffix);
                    data = &out.File(group.files[1].patchSuffix);
                }
                unsigned char record[kRecordSize];
                std::memcpy(record, b, kEntrySize);
                Put32(record + 12, e);
                ++changed;
                if (Get32(b) == kNoData) {
                    ++emptied;
                } else {
                    // Where the data lie in the patch data: not read by a launch, but true.
                    Put32(record, static_cast<std::uint32_t>(data->Size()));
                    data->Write(to.data.Data() + Get32(b), Get32(b + 4));
                    dataBytes += Get32(b + 4);
                }
                records->Write(record, kRecordSize);
            }
            if (changed == 0)
                return {DiffResult::Kind::Unchanged, "unchanged (the same entries, laid out differently)", {}};
            r.kind = DiffResult::Kind::Patch;
            r.summary = std::to_string(changed) + " entries changed (" + std::to_string(emptied) + " without data), " +
                        std::to_string(dataBytes) + " bytes of new data";
            if (!to.Packed(entryCount))
                r.notes.push_back("the modified " + std::string(group.files[1].dataFile) +
                                  " is not packed in entry order; a launch writes the same entries packed");
            return r;
        }
    }
    return ShipBase(group, modified, out, reason);
}

}  // namespace ostv::mkpatch
