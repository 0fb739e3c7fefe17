#include "engine/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace engine {
namespace {

TEST(WorkerPool, EveryTaskRunsOnceInEveryRun) {
    for (unsigned threads : {1u, 3u, 8u}) {
        WorkerPool pool(threads);
        ASSERT_EQ(pool.threads(), threads);
        for (int run = 0; run < 200; ++run) {
            const int count = run % 17;
            std::vector<std::atomic<int>> done(count);
            std::atomic<bool> bad_thread{false};
            pool.run(count, [&](int i, unsigned thread) {
                done[i].fetch_add(1);
                if (thread >= threads) bad_thread = true;
            });
            for (int i = 0; i < count; ++i) ASSERT_EQ(done[i].load(), 1) << threads << ' ' << run << ' ' << i;
            ASSERT_FALSE(bad_thread);
        }
    }
}

TEST(WorkerPool, ThreadCountFollowsTheRequest) {
    EXPECT_EQ(worker_thread_count(1), 1u);
    EXPECT_EQ(worker_thread_count(64), kMaxWorkerThreads);
    EXPECT_GE(worker_thread_count(0), 1u);
    EXPECT_LE(worker_thread_count(0), kMaxWorkerThreads);
}

}  // namespace
}  // namespace engine
