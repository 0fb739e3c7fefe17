#include "engine/random_generator.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(RandomGenerator, FirstDrawsAfterTheStartSeed) {
    RandomGenerator random;
    seed_random(random, kStartSeed);
    const int16_t expected[] = {8105, 8251, 25567, 6447, 5594, 4917, 272, 32527};
    for (int16_t value : expected) EXPECT_EQ(draw_random(random), value);
}

TEST(RandomGenerator, JumpsEqualDrawingOneByOne) {
    for (uint64_t count : {0ull, 1ull, 2ull, 4095ull, 4096ull, 4097ull, 100000ull, 16777217ull}) {
        RandomGenerator drawn, jumped;
        seed_random(drawn, 875);
        seed_random(jumped, 875);
        for (uint64_t i = 0; i < count; ++i) draw_random(drawn);
        skip_random(jumped, count);
        EXPECT_EQ(jumped.state, drawn.state) << count;
    }
}

// The state has 32 bits and the congruence runs through all of them, so 2^32 draws (and any
// multiple) change nothing: this reaches the jumps' highest digits.
TEST(RandomGenerator, JumpsOfWholePeriodsChangeNothing) {
    for (uint64_t periods : {1ull, 3ull, 0xFFFFFFFFull}) {
        RandomGenerator plain, long_way;
        seed_random(plain, 875);
        seed_random(long_way, 875);
        skip_random(plain, 12345);
        skip_random(long_way, 12345 + (periods << 32));
        EXPECT_EQ(long_way.state, plain.state) << periods;
    }
}

TEST(RandomGenerator, StateWrapsAroundIn32Bits) {
    RandomGenerator random{0xFFFFFFFFu};
    draw_random(random);
    EXPECT_EQ(random.state, 0xFFFFFFFFu * 22695477u + 1u);
}

}  // namespace
}  // namespace engine
