/*
 * Copies the map source to the output slice by slice, replacing each block for which the patch has
 * a record. Blocks are numbered across all parts in one run, so with 98304 blocks per part the
 * first block of part 2 is 98304. MapRecords holds one record read ahead; a block is replaced when
 * its number equals the held record's, and then the next record is read. The output is committed
 * only after every block is written.
 */
#include "patch/MapPatcher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "patch/Damaged.h"
#include "patch/GaugeSteps.h"
#include "patch/InputFile.h"
#include "patch/LittleEndian.h"
#include "platform/AtomicFile.h"
#include "platform/Files.h"

namespace ostv {

namespace {

// A 4-byte block number, then the 196-byte block: 200 bytes.
constexpr std::size_t kRecordSize = 4 + kMapBlockSize;
// A part is carried through in slices of this many blocks, so that memory stays small.
constexpr std::uint32_t kSliceBlocks = 4096;

// The patch records in file order; ends at the first record that does not lie ahead of the
// one applied before it, since the scan has passed its block. A single byte after the last
// record is never read.
class MapRecords {
public:
    // The first record is read at once, so Has is valid before the scan begins.
    explicit MapRecords(InputFile& file) : file_(file) { Read(); }

    bool Has() const { return has_; }
    std::uint32_t Block() const { return Get32(record_.data()); }
    const unsigned char* Content() const { return record_.data() + 4; }

    void NextAfter(std::uint32_t applied)
    {
        Read();
        // A record whose block is not above the one just applied ends the scan for good, dropping
        // it and every later record.
        if (has_ && Block() <= applied)
            has_ = false;
    }

private:
    void Read()
    {
        has_ = file_.Remaining() >= kRecordSize;
        if (has_)
            file_.ReadExactly(record_.data(), kRecordSize);
    }

    InputFile& file_;
    std::array<unsigned char, kRecordSize> record_{};
    bool has_ = false;
};

}  // namespace

void PatchMap(const MapGeometry& geometry, const std::string& source, const std::string& patch,
              const std::string& output, const Progress& progress)
{
    progress.Report("Map_AllocatingMemory");
    // For the standard geometry, 4096 × 196 = 802816 bytes, reused for every slice.
    std::vector<unsigned char> slice(std::min(geometry.blocksPerPart, kSliceBlocks) * kMapBlockSize);

    InputFile in(source);
    InputFile patchFile(patch);
    AtomicFile out(output);

    const std::uint64_t total = std::uint64_t{geometry.blocksPerPart} * geometry.parts;
    // Source bytes beyond the parts' blocks are not copied to the output.
    if (in.Size() < total * kMapBlockSize)
        throw DamagedFile(in.FormedPath(), "the map is shorter than " + std::to_string(total * kMapBlockSize) + " bytes");
    // A remainder of 0 or 1 byte is accepted; MapRecords stops once fewer than 200 bytes remain.
    if (patchFile.Size() % kRecordSize > 1)
        throw DamagedFile(patchFile.FormedPath(), "the last record is cut short");

    Gauge& gauge = progress.gauge;
    gauge.SetRange(0, static_cast<int>(total), 0);

    MapRecords records(patchFile);
    progress.Report("Map_StartPatching");
    // An empty line that ReplaceLast rewrites for each part, numbered from 1.
    progress.box.Add("");

    GaugeSteps steps(gauge);
    std::uint32_t block = 0;
    for (std::uint32_t p = 0; p < geometry.parts; ++p) {
        progress.box.ReplaceLast(progress.Text("Map_PatchingMapPart1") + std::to_string(p + 1) +
                                 progress.Text("Map_PatchingMapPart2"));
        for (std::uint32_t done = 0; done < geometry.blocksPerPart;) {
            const std::uint32_t n = std::min(geometry.blocksPerPart - done, kSliceBlocks);
            in.ReadExactly(slice.data(), std::size_t{n} * kMapBlockSize);
            for (std::uint32_t m = 0; m < n; ++m, ++block) {
                steps.Advance();
                if (records.Has() && records.Block() == block) {
                    std::memcpy(slice.data() + std::size_t{m} * kMapBlockSize, records.Content(), kMapBlockSize);
                    records.NextAfter(block);
                }
            }
            out.Write(slice.data(), std::size_t{n} * kMapBlockSize);
            done += n;
        }
    }
    steps.Sync();
    out.Commit();
}

}  // namespace ostv
