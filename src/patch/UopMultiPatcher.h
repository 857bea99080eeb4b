#pragma once
// The multis inside MultiCollection.uop: one zlib-packed entry per multi id, named
// build/multicollection/<id, 6 digits>.bin, beside entries such as housing.bin that only the
// container has. The patch set's multis come in the layout of multi.mul; a record of it is
// 16 bytes in the clients that have the container (7.0.9 and later).
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "progress/Progress.h"

namespace ostv {

inline constexpr std::size_t kMulMultiRecord = 16;

// A multi's content in the container from its multi.mul data: the same items and places,
// visibility turned round (multi.mul flags 0 = not drawn, the container's 1), no extra
// values. Data that are not whole records throw DamagedFile naming `name`.
std::vector<unsigned char> MultiFromMul(std::uint32_t id, std::span<const unsigned char> mul, const std::string& name);
// The other way: none when a record has other flags than 0 and 1 or extra values.
std::optional<std::vector<unsigned char>> MulFromMulti(std::span<const unsigned char> content, const std::string& name);
// As near as multi.mul comes: drawn or not, extra values left out.
std::vector<unsigned char> MulFromMultiLossy(std::span<const unsigned char> content, const std::string& name);

struct MultiContainerJob {
    std::string source;      // the container it starts from
    std::string baseIndex;   // a MUL pair laid over it first (both or neither)
    std::string baseData;
    std::string patchIndex;  // a multi patch applied then (both or neither)
    std::string patchData;
    std::string output;
};

// Writes the job's output: the source container with the base's multis (where they differ
// from the container's in what multi.mul can say) and then the patch's multis in place (a
// patch record without data removes its multi), packed with zlib; entries, table entries and
// bytes that nothing replaces stay as they were; new data go where the old fitted, else after
// the end. The patch is read as a launch reads it on multi.idx. The output is put in place
// only when complete, `beforeReplacing` called just before; a damaged input throws
// ostv::Error and leaves it as it was.
void PatchMultiContainer(const MultiContainerJob& job, const Progress& progress,
                         const std::function<void()>& beforeReplacing = {});

// The container's multis 0 to 8181 as multi.idx and multi.mul (16-byte records).
void WriteMultiFromContainer(const std::string& source, const std::string& indexOutput, const std::string& dataOutput,
                             const std::function<void()>& beforeReplacing = {});

}  // namespace ostv
