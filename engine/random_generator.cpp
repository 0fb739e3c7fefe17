// Jumps of the random generator. Since every draw applies the same affine map, the map of k
// draws is a power of it; tables of 4096 powers per 12-bit digit give any k in a few steps.
#include "engine/random_generator.h"

#include <array>

namespace engine {
namespace {

inline constexpr int kJumpLevels = 6;  // 6 digits of 12 bits cover every 64-bit count

// Applies `second` after `first`.
constexpr RandomJump compose(const RandomJump& first, const RandomJump& second) {
    return {second.multiplier * first.multiplier,
            second.multiplier * first.increment + second.increment};
}

using JumpTable = std::array<RandomJump, kSmallJumpCount>;

struct JumpTables {
    std::array<JumpTable, kJumpLevels> level;  // level[i][j] = map of j * 4096^i draws
};

constexpr JumpTables make_jump_tables() {
    JumpTables tables{};
    RandomJump unit{kRandomMultiplier, kRandomIncrement};  // 4096^i draws
    for (auto& table : tables.level) {
        table[0] = RandomJump{};
        for (uint32_t j = 1; j < kSmallJumpCount; ++j) table[j] = compose(table[j - 1], unit);
        unit = compose(table[kSmallJumpCount - 1], unit);
    }
    return tables;
}

// Made by the compiler: a table built at start-up would cost every process its pages and time.
constexpr JumpTables kJumpTables = make_jump_tables();

const JumpTables& jump_tables() { return kJumpTables; }

}  // namespace

const RandomJump* small_random_jumps() { return jump_tables().level[0].data(); }

RandomJump random_jump(uint64_t count) {
    const JumpTables& tables = jump_tables();
    RandomJump jump;
    for (int level = 0; count != 0; ++level, count >>= kSmallJumpBits)
        jump = compose(jump, tables.level[level][count & (kSmallJumpCount - 1)]);
    return jump;
}

}  // namespace engine
