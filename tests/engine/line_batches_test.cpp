#include "engine/line_batches.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(LineBatches, ThreadCountFollowsTheRequest) {
    EXPECT_EQ(worker_thread_count(1), 1u);
    EXPECT_EQ(worker_thread_count(64), kMaxWorkerThreads);
    EXPECT_GE(worker_thread_count(0), 1u);
    EXPECT_LE(worker_thread_count(0), kMaxWorkerThreads);
}

}  // namespace
}  // namespace engine
