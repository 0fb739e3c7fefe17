// The pseudo-random generator behind every random choice of the engine: a linear congruence on a
// 32-bit state that wraps. It is seeded once per run, so the sequence goes on from job to job.
#pragma once

#include <cstdint>

namespace engine {

inline constexpr uint32_t kRandomMultiplier = 22695477u;
inline constexpr uint32_t kRandomIncrement = 1u;
inline constexpr uint16_t kStartSeed = 875;

struct RandomGenerator {
    uint32_t state = 0;
};

inline void seed_random(RandomGenerator& random, uint16_t value) { random.state = value; }

// Next number, 0-32767.
inline int16_t draw_random(RandomGenerator& random) {
    random.state = random.state * kRandomMultiplier + kRandomIncrement;
    return static_cast<int16_t>((random.state >> 16) & 0x7FFF);
}

// The number that a state gives as the result of the draw that produced it.
inline int16_t random_value_of_state(uint32_t state) {
    return static_cast<int16_t>((state >> 16) & 0x7FFF);
}

// `count` steps of the congruence as one map: state -> multiplier * state + increment.
struct RandomJump {
    uint32_t multiplier = 1;
    uint32_t increment = 0;
};

inline uint32_t apply_jump(const RandomJump& jump, uint32_t state) {
    return jump.multiplier * state + jump.increment;
}

// The map of `count` draws, from fixed tables in a few steps.
RandomJump random_jump(uint64_t count);

// Moves the generator on by `count` draws without producing them.
inline void skip_random(RandomGenerator& random, uint64_t count) {
    random.state = apply_jump(random_jump(count), random.state);
}

// Table of the maps of 0..4095 draws: the fast path for the jumps of a single line.
const RandomJump* small_random_jumps();
inline constexpr int kSmallJumpBits = 12;
inline constexpr uint32_t kSmallJumpCount = 1u << kSmallJumpBits;

}  // namespace engine
