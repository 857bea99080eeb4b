// A launch killed in the middle of a merge: the data file holds its old or its new content,
// never a part, and the next launch finishes the work.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "PatchFixture.h"

namespace ostv {
namespace {

using test::Client;
using test::U32;

TEST(KilledMerge, TheMapIsOldOrNewAndTheNextLaunchFinishesIt)
{
    Client c;
    // Full map size, 393216 blocks of 196 bytes, filled with zeros by resize_file below.
    const std::size_t mapSize = std::size_t{393216} * 196;
    c.dir.Write("Patches/Backup/map0.mul", "");
    std::filesystem::resize_file(c.dir.Path("Patches/Backup/map0.mul"), mapSize);
    // Two patch records, each a block number and 196 bytes: block 1 and the last block, 393215.
    c.dir.Write("Patches/SET_map0.pch", U32(1) + std::string(196, 'n') + U32(393215) + std::string(196, 'z'));
    c.dir.Write("map0.mul", "old map");
    c.settings.WriteString("Custom", "PSMap", "OLD");
    std::string expected(mapSize, '\0');
    expected.replace(196, 196, std::string(196, 'n'));
    expected.replace(mapSize - 196, 196, std::string(196, 'z'));

    // The delays give kills early, middle and late in the merge; whichever lands, the map must be
    // the old text or exactly the patched map.
    for (const int delayMs : {5, 40, 150}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            PatchRun run = c.Run("SET", "PSMap=NEW\r\n");
            RunMapPhase(run, true);
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const std::string map = c.Big("map0.mul");
        const bool isNew = map == expected;
        EXPECT_TRUE(isNew || map == "old map") << "after " << delayMs << " ms: " << map.size() << " bytes";
        // A tag of NEW beside an old map would mean the tag was recorded before the data.
        if (c.Tag("PSMap") == "NEW") {
            EXPECT_TRUE(isNew) << "the tag is written only after the map";
        }
        // Once a child has finished the map, later kills would test nothing new.
        if (isNew)
            break;
    }

    // A launch without interruption must complete the map and record the tag, whatever the killed
    // launches left.
    PatchRun again = c.Run("SET", "PSMap=NEW\r\n");
    RunMapPhase(again, true);
    EXPECT_TRUE(c.Big("map0.mul") == expected);
    EXPECT_EQ(c.Tag("PSMap"), "NEW");
}

}  // namespace
}  // namespace ostv
#endif
