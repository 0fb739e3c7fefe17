// Bands of rows go to the calling thread and the engine's workers: each row is worked on once,
// whatever the budget and however many threads fail to start.
#include "reveal/row_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/worker_pool.h"

namespace reveal {
namespace {

TEST(RowThreads, EveryRowOnceWhateverTheThreadsThatStart) {
    const struct {
        unsigned budget, failing, threads;
        int rows, band;
    } cases[] = {
        {1, 0, 0, 100, 7},       {4, 0, 0, 100, 7}, {8, 0, 8, 1000, 16}, {8, 3, 8, 1000, 1},
        {8, 1u << 30, 0, 50, 8}, {4, 0, 4, 0, 8},   {4, 0, 8, 5, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("budget " + std::to_string(c.budget) + ", failing " +
                     std::to_string(c.failing) + ", rows " + std::to_string(c.rows));
        engine::set_thread_budget(c.budget);
        engine::fail_thread_starts(c.failing);
        std::vector<std::atomic<int>> visits(std::size_t(c.rows));
        for_row_bands(c.rows, c.band, c.threads, [&](int first, int end) {
            EXPECT_LE(end - first, c.band);
            for (int y = first; y < end; ++y) ++visits[std::size_t(y)];
        });
        engine::fail_thread_starts(0);
        for (const auto& v : visits) ASSERT_EQ(v.load(), 1);
        EXPECT_LE(engine::pool_worker_count(), c.budget);
    }
    engine::set_thread_budget(0);
}

}  // namespace
}  // namespace reveal
