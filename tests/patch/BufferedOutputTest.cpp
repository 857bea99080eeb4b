#include "patch/BufferedOutput.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "PatchFixture.h"
#include "platform/AtomicFile.h"

namespace ostv {
namespace {

// Every mix of small appends, joined and separate mapped pieces, pieces larger than the
// buffer and the file's own large writes gives the bytes in the order they were given,
// whatever the buffer carries over from one write to the next.
TEST(BufferedOutput, KeepsEveryByteInOrderAcrossPageAlignedWrites)
{
    test::TempDir dir;
    const std::string source = test::Bytes(std::size_t{3} << 20, 7);
    for (const std::size_t capacity : {std::size_t{4096} * 3, std::size_t{100000}, std::size_t{256} << 10}) {
        std::mt19937 rng(static_cast<unsigned>(capacity));
        const std::string path = dir.Path("out.bin").string();
        std::string expected;
        {
            AtomicFile file(path);
            BufferedOutput out(file, capacity);
            std::size_t at = 0;
            for (int step = 0; step < 400; ++step) {
                const unsigned kind = rng() % 4;
                const std::size_t size =
                    kind == 3 ? capacity + rng() % capacity : rng() % (kind == 0 ? capacity - 4096 : 5000);
                if (at + size > source.size())
                    at = rng() % 4096;
                const auto* piece = reinterpret_cast<const unsigned char*>(source.data()) + at;
                if (kind == 0) {
                    std::copy(piece, piece + size, out.Append(size));
                } else {
                    out.WriteMapped(piece, size);
                }
                expected.append(source, at, size);
                // Mostly the next piece follows this one in the source, so that runs are joined.
                at = rng() % 3 == 0 ? rng() % (source.size() / 2) : at + size;
            }
            out.Flush();
            file.Commit();
        }
        EXPECT_EQ(test::Slurp(path), expected) << "capacity " << capacity;
    }
}

}  // namespace
}  // namespace ostv
