#include "mkpatch/SideBySide.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

namespace ostv::mkpatch {
namespace {

using Jobs = std::vector<std::function<std::string()>>;

// Job 0 ends only after job 1 (or after a while, should there be no second thread): the
// results still come in job order.
TEST(RunSideBySide, ResultsComeInJobOrderWhateverOrderTheyEndIn)
{
    std::atomic<bool> secondDone{false};
    const Jobs jobs{[&] {
                        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                        while (!secondDone && std::chrono::steady_clock::now() < until)
                            std::this_thread::yield();
                        return std::string("first");
                    },
                    [&] {
                        secondDone = true;
                        return std::string("second");
                    },
                    [] { return std::string("third"); }};
    for (const unsigned workers : {1u, 2u, 8u})
        for (const std::vector<std::size_t>& order : {std::vector<std::size_t>{0, 1, 2}, {2, 1, 0}})
            EXPECT_EQ(RunSideBySide(jobs, order, workers), (std::vector<std::string>{"first", "second", "third"}));
}

// As if one after the other: the first failure in job order is the one reported, whatever the
// order they start in, and no job after a failed one starts.
TEST(RunSideBySide, TheFirstFailureInJobOrderIsReported)
{
    struct Case {
        std::vector<std::size_t> order;
        unsigned workers;
        int mostRun;
    };
    for (const Case& c : {Case{{0, 1, 2, 3, 4, 5}, 1, 2}, Case{{0, 1, 2, 3, 4, 5}, 2, 4}, Case{{5, 4, 3, 2, 1, 0}, 1, 6},
                          Case{{2, 0, 1, 3, 4, 5}, 1, 3}}) {
        std::atomic<int> ran{0};
        const auto fail = [&](const char* what) {
            return [&ran, what]() -> std::string {
                ++ran;
                throw std::runtime_error(what);
            };
        };
        const auto succeed = [&] {
            return [&ran] {
                ++ran;
                return std::string("ok");
            };
        };
        const Jobs jobs{succeed(), fail("second"), fail("third"), succeed(), succeed(), succeed()};
        try {
            RunSideBySide(jobs, c.order, c.workers);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "second") << c.workers << " workers, first " << c.order[0];
        }
        EXPECT_LE(ran.load(), c.mostRun) << c.workers << " workers, first " << c.order[0];
    }
}

}  // namespace
}  // namespace ostv::mkpatch
