#include "engine/line_batches.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "engine/working_blocks.h"

namespace engine {
namespace {

TEST(LineBatches, ThreadCountFollowsTheRequest) {
    EXPECT_EQ(worker_thread_count(1), 1u);
    EXPECT_EQ(worker_thread_count(64), kMaxWorkerThreads);
    EXPECT_GE(worker_thread_count(0), 1u);
    EXPECT_LE(worker_thread_count(0), kMaxWorkerThreads);
}

// The loop's block is zeroed, on a cache line and writable to its last byte: from the allocator
// when small, also when it reuses the pages of a block released dirty, and from a megabyte on in
// huge pages on a 2 MB boundary.
TEST(LineBatches, BlocksAreZeroedAndWholeToTheirEnd) {
    for (const std::size_t bytes : {std::size_t(0), std::size_t(1), std::size_t(5000),
                                    std::size_t(1) << 20, (std::size_t(5) << 20) + 3}) {
        for (int turn = 0; turn < 2; ++turn) {  // the second may take the pages the first dirtied
            const PageBlock block = allocate_pages(bytes);
            ASSERT_NE(block, nullptr) << bytes;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % 64, 0u) << bytes;
            const std::size_t used = std::max<std::size_t>(bytes, 1);
            if (bytes >= std::size_t(1) << 20) {
                EXPECT_GE(block.get_deleter().size, used) << bytes;
            }
            std::byte* const end = block.get() + used;
            EXPECT_EQ(std::find_if(block.get(), end, [](std::byte b) { return b != std::byte{0}; }),
                      end)
                << bytes;
            std::fill(block.get(), block.get() + used, std::byte{0x5a});
        }
    }
}

}  // namespace
}  // namespace engine
