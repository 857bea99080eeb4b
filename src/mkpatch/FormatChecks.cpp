/*
 * Checks each file of a patch set record by record, in the order a launch reads it, and adds an
 * error or warning to the CheckReport for anything that launch would refuse, ignore or misapply.
 * The indexed and map patches must number their records in strictly rising order inside a fixed
 * range, checked through RecordInOrder. An indexed patch's data lengths must exactly fill its data
 * file. Verdata records vary in length and are walked header by header, and their distinct blocks,
 * counted together with a base file's when there is one, must fit the merge limit. Each check
 * stops at its first error.
 */
#include "mkpatch/FormatChecks.h"

#include <unordered_map>
#include <unordered_set>

#include "patch/BlockManager.h"
#include "patch/LittleEndian.h"
#include "patch/MapPatcher.h"
#include "patch/MappedFile.h"

namespace ostv::mkpatch {

namespace {

using Severity = Finding::Severity;

// An indexed patch record: the 12 bytes of the new index entry, then the entry's number at byte
// 12.
constexpr std::size_t kIndexedRecord = 16;
// A map patch record: a 4-byte block number, then the whole block.
constexpr std::size_t kMapRecord = 4 + kMapBlockSize;
// A verdata header: file id at byte 0, block id at 4, offset at 8 and data length at 12; a patch
// record's data follow its header directly.
constexpr std::size_t kVerdataHeader = 20;

// Appended to every ordering error, because the caller stops reading at the first record that
// fails.
const std::string kIgnoredRest = ": a launch ignores this record and every one after it";

// The sorted-records rule of the indexed and map patches; false when the record ends the
// part a launch reads.
bool RecordInOrder(const NamedFile& file, std::uint64_t r, std::uint64_t byte, std::uint32_t number,
                   std::optional<std::uint32_t> previous, std::uint32_t limit, const char* what, CheckReport& report)
{
    // The range runs from 0 to limit - 1; with a limit of 100, number 100 is reported as out of
    // range "(0 to 99)".
    if (number >= limit) {
        report.Add(Severity::Error, file.name, r, byte,
                   std::string(what) + " " + std::to_string(number) + " is out of range (0 to " +
                       std::to_string(limit - 1) + ")" + kIgnoredRest);
        return false;
    }
    // Equal numbers count as out of order too: after 7, another 7 reads "entry 7 again", and a 5
    // reads "entry 5 after entry 7".
    if (previous && number <= *previous) {
        report.Add(Severity::Error, file.name, r, byte,
                   std::string(what) + " " + std::to_string(number) +
                       (number == *previous ? " again" : " after " + std::string(what) + " " + std::to_string(*previous)) +
                       kIgnoredRest);
        return false;
    }
    return true;
}

// Gives the verdata key in the form "(fileId, blockId)", for example "(3, 17)".
std::string KeyText(std::uint32_t fileId, std::uint32_t blockId)
{
    // Built by appending: GCC 12 warns falsely about "(" + std::to_string(...).
    std::string text = "(";
    text += std::to_string(fileId);
    text += ", ";
    text += std::to_string(blockId);
    text += ")";
    return text;
}

}  // namespace

// Reads the records in order, summing the data lengths, because a patch's data lie end to end in
// record order and the offset field of a record plays no part in this check.
void CheckIndexedPatch(const NamedFile& index, const NamedFile& data, std::uint32_t entryCount, CheckReport& report)
{
    const MappedFile records(index.path);
    const MappedFile bytes(data.path);
    // A size that is not a whole number of records ends the check at once, since no record
    // boundary can be trusted.
    if (records.Size() % kIndexedRecord != 0) {
        report.Error(index.name, "its size, " + std::to_string(records.Size()) +
                                     " bytes, is not a multiple of 16: a launch refuses it as damaged");
        return;
    }
    // Empty for the first record, so any in-range number may come first.
    std::optional<std::uint32_t> previous;
    std::uint64_t used = 0;
    const std::uint64_t count = records.Size() / kIndexedRecord;
    for (std::uint64_t r = 0; r < count; ++r) {
        const unsigned char* p = records.Data() + r * kIndexedRecord;
        const std::uint32_t entry = Get32(p + 12);
        if (!RecordInOrder(index, r, r * kIndexedRecord, entry, previous, entryCount, "entry", report))
            return;
        previous = entry;
        // An entry marked kNoData has no data, so it takes no bytes of the data file and its
        // length is not added.
        if (Get32(p) == kNoData)
            continue;
        // For lengths 10, kNoData, 30, used ends at 40; a 45-byte data file then leaves 5 bytes
        // over, and a 35-byte one fails at the third record.
        used += Get32(p + 4);
        // Tested after each addition so the report names the first record whose data overrun the
        // data file; used is 64-bit, so adding 32-bit lengths does not wrap.
        if (used > bytes.Size()) {
            report.Add(Severity::Error, index.name, r, r * kIndexedRecord,
                       "the data of entry " + std::to_string(entry) + " reach past the end of " + data.name +
                           " (" + std::to_string(bytes.Size()) + " bytes): a launch refuses the set as damaged");
            return;
        }
    }
    // The data file must be filled exactly: bytes left over mean the records and the data do not
    // belong together.
    if (used < bytes.Size())
        report.Error(data.name, std::to_string(bytes.Size() - used) + " bytes are left over after the " +
                                    std::to_string(used) + " bytes that the records of " + index.name +
                                    " take: a launch never reads them, so records and data do not match");
}

void CheckIndexedBase(const std::optional<NamedFile>& index, const std::optional<NamedFile>& data,
                      std::uint32_t entryCount, bool merged, CheckReport& report)
{
    // No base index means nothing to check, whether or not there is base data.
    if (!index)
        return;
    const MappedFile entries(index->path);
    // 12 bytes per entry; an index longer than this is accepted, and only the first entryCount
    // entries are read.
    const std::size_t size = std::size_t{entryCount} * 12;
    if (entries.Size() < size) {
        // A merge reads every entry, so a short index is an error there; a copy only differs from
        // the client's size, which earns a warning.
        if (merged)
            report.Error(index->name, "it is shorter than " + std::to_string(size) +
                                          " bytes: a launch refuses it as damaged");
        else
            report.Warning(index->name, "it is not " + std::to_string(size) + " bytes long, the client's index size");
        return;
    }
    // Without base data the entries cannot be checked against anything.
    if (!data)
        return;
    const MappedFile bytes(data->path);
    for (std::uint32_t e = 0; e < entryCount; ++e) {
        const unsigned char* p = entries.Data() + std::size_t{e} * 12;
        const std::uint32_t offset = Get32(p);
        const std::uint32_t length = Get32(p + 4);
        // Compares offset with the size first and then length with the room left, so offset +
        // length is never computed and cannot wrap; entries without data or with length 0 are
        // skipped.
        if (offset != kNoData && length != 0 && (offset > bytes.Size() || length > bytes.Size() - offset)) {
            report.Add(merged ? Severity::Error : Severity::Warning, index->name, e, std::uint64_t{e} * 12,
                       "entry " + std::to_string(e) + " points outside " + data->name +
                           (merged ? ": a launch refuses it as damaged" : ""));
            return;
        }
    }
}

void CheckMapPatch(const NamedFile& patch, CheckReport& report)
{
    const MappedFile records(patch.path);
    // The total block count over all parts, which is the exclusive upper limit for a record's
    // block number.
    const std::uint32_t blocks = kMapGeometry.blocksPerPart * kMapGeometry.parts;
    const std::size_t rest = records.Size() % kMapRecord;
    // One stray byte after the last full record is only warned about; two or more bytes form a
    // cut-short record, which is an error.
    if (rest > 1) {
        report.Error(patch.name, "the last record is cut short (" + std::to_string(rest) +
                                     " of 200 bytes): a launch refuses the patch as damaged");
        return;
    }
    if (rest == 1)
        report.Warning(patch.name, "one byte after the last record, which a launch never reads");
    std::optional<std::uint32_t> previous;
    for (std::uint64_t r = 0; r < records.Size() / kMapRecord; ++r) {
        // The block number sits in the first 4 bytes of each record.
        const std::uint32_t block = Get32(records.Data() + r * kMapRecord);
        if (!RecordInOrder(patch, r, r * kMapRecord, block, previous, blocks, "block", report))
            return;
        previous = block;
    }
}

void CheckMapBase(const NamedFile& base, bool merged, CheckReport& report)
{
    // Unmerged, the base is copied as it stands, so its size does not matter.
    if (!merged)
        return;  // copied as it is
    const MappedFile map(base.path);
    // Computed in 64 bits; a longer file is only warned about because the bytes past this size are
    // dropped.
    const std::uint64_t size = std::uint64_t{kMapGeometry.blocksPerPart} * kMapGeometry.parts * kMapBlockSize;
    if (map.Size() < size)
        report.Error(base.name, "it is shorter than the map's " + std::to_string(size) +
                                    " bytes: a launch refuses it as damaged");
    else if (map.Size() > size)
        report.Warning(base.name, "a launch carries over only its first " + std::to_string(size) + " bytes");
}

void CheckVerdataPatch(const NamedFile& patch, const std::optional<NamedFile>& base, CheckReport& report)
{
    const MappedFile file(patch.path);
    const unsigned char* bytes = file.Data();
    const std::size_t size = file.Size();
    std::unordered_map<std::uint64_t, std::uint64_t> firstRecord;
    std::uint64_t r = 0;
    // pos advances by header plus data per record, so the loop ends exactly at the end of the file
    // or reports the record that overruns it.
    for (std::size_t pos = 0; pos < size; ++r) {
        if (size - pos < kVerdataHeader) {
            report.Add(Severity::Error, patch.name, r, pos, "the record header is cut short: a launch refuses the patch as damaged");
            return;
        }
        const std::uint32_t fileId = Get32(bytes + pos);
        const std::uint32_t blockId = Get32(bytes + pos + 4);
        const std::uint32_t length = Get32(bytes + pos + 12);
        // Cannot wrap: the test above guarantees size - pos is at least the header size.
        if (length > size - pos - kVerdataHeader) {
            report.Add(Severity::Error, patch.name, r, pos,
                       "its " + std::to_string(length) + " bytes of data reach past the end of the file: a launch "
                       "refuses the patch as damaged");
            return;
        }
        // The key puts the file id in the high 32 bits and the block id in the low ones, so file
        // 2, block 5 becomes 2 << 32 | 5; emplace keeps the first record's number, which a
        // duplicate then names.
        const auto [it, added] = firstRecord.emplace(std::uint64_t{fileId} << 32 | blockId, r);
        if (!added)
            report.Add(Severity::Warning, patch.name, r, pos,
                       "block " + KeyText(fileId, blockId) + " again (first in record " + std::to_string(it->second) +
                           "): the later record replaces the earlier one");
        pos += kVerdataHeader + length;
    }

    // Without a base, the distinct keys of the patch are the blocks a launch merges.
    std::uint64_t total = firstRecord.size();
    std::string within = "the patch alone";
    if (base) {
        const MappedFile source(base->path);
        // A base that is too short or whose count overruns it gives no usable total, so the limit
        // check is skipped here.
        if (source.Size() < 4)
            return;  // CheckVerdataBase says what is wrong with it
        const std::uint32_t count = Get32(source.Data());
        if (count > (source.Size() - 4) / kVerdataHeader)
            return;
        std::unordered_set<std::uint64_t> keys;
        for (std::uint32_t k = 0; k < count; ++k) {
            const unsigned char* e = source.Data() + 4 + std::size_t{k} * kVerdataHeader;
            keys.insert(std::uint64_t{Get32(e)} << 32 | Get32(e + 4));
        }
        // The base count plus the patch keys the base lacks: with 100 base blocks and 10 distinct
        // patch blocks, 3 of them already in the base, the total is 107.
        total = count;
        for (const auto& [key, record] : firstRecord)
            total += keys.count(key) ? 0 : 1;
        within = base->name + " and the patch";
    }
    // The limit applies to the merged result, so blocks replaced in place do not count twice.
    if (total > BlockManager::kMaxBlocks)
        report.Error(patch.name, within + " hold " + std::to_string(total) + " blocks, more than the " +
                                     std::to_string(BlockManager::kMaxBlocks) + " a launch can merge");
}

// The file starts with a 4-byte block count, followed by that many 20-byte headers whose offsets
// point into the same file.
void CheckVerdataBase(const NamedFile& base, CheckReport& report)
{
    const MappedFile file(base.path);
    const std::size_t size = file.Size();
    if (size < 4) {
        report.Error(base.name, "it has no block count: a launch refuses it as damaged");
        return;
    }
    const std::uint32_t count = Get32(file.Data());
    // Dividing the room after the count avoids multiplying count by 20, which could wrap.
    if (count > (size - 4) / kVerdataHeader) {
        report.Error(base.name, "its block table is cut short: a launch refuses it as damaged");
        return;
    }
    for (std::uint32_t k = 0; k < count; ++k) {
        const unsigned char* e = file.Data() + 4 + std::size_t{k} * kVerdataHeader;
        const std::uint32_t offset = Get32(e + 8);
        const std::uint32_t length = Get32(e + 12);
        // Zero-length blocks are skipped whatever their offset; the bounds test avoids adding
        // offset and length, as in CheckIndexedBase.
        if (length != 0 && (offset > size || length > size - offset)) {
            report.Add(Severity::Error, base.name, k, 4 + std::uint64_t{k} * kVerdataHeader,
                       "the data of block " + KeyText(Get32(e), Get32(e + 4)) +
                           " lie past the end of the file: a launch refuses it as damaged");
            return;
        }
    }
}

}  // namespace ostv::mkpatch
