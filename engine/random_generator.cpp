// Jumps of the random generator. Since every draw applies the same affine map, the map of k
// draws is a power of it: a table of the maps of 0-4095 draws gives the low 12 bits of k, and
// small tables per 4-bit digit above them the rest, in a few steps. The tables (34 KB) are made
// at the first jump, in microseconds.
#include "engine/random_generator.h"

#include <array>

namespace engine {
namespace {

inline constexpr int kDigitBits = 4;
inline constexpr uint32_t kDigitCount = 1u << kDigitBits;
inline constexpr int kHighDigits =
    (64 - kSmallJumpBits + kDigitBits - 1) / kDigitBits;  // the rest of 64 bits

// Applies `second` after `first`.
RandomJump compose(const RandomJump& first, const RandomJump& second) {
    return {second.multiplier * first.multiplier,
            second.multiplier * first.increment + second.increment};
}

struct JumpTables {
    std::array<RandomJump, kSmallJumpCount> small;  // small[j] = map of j draws
    // high[i][j] = map of j * 4096 * 16^i draws
    std::array<std::array<RandomJump, kDigitCount>, kHighDigits> high;
};

// table[j] = `unit` applied j times, for every j below the table's size; returns `unit` applied
// that many times.
template <std::size_t N>
RandomJump fill_powers(std::array<RandomJump, N>& table, const RandomJump& unit) {
    table[0] = RandomJump{};
    for (std::size_t j = 1; j < N; ++j) table[j] = compose(table[j - 1], unit);
    return compose(table[N - 1], unit);
}

JumpTables make_jump_tables() {
    JumpTables tables{};
    RandomJump unit = fill_powers(tables.small, RandomJump{kRandomMultiplier, kRandomIncrement});
    for (auto& table : tables.high) unit = fill_powers(table, unit);
    return tables;
}

const JumpTables& jump_tables() {
    static const JumpTables tables = make_jump_tables();
    return tables;
}

}  // namespace

const RandomJump* small_random_jumps() { return jump_tables().small.data(); }

RandomJump random_jump(uint64_t count) {
    const JumpTables& tables = jump_tables();
    RandomJump jump = tables.small[count & (kSmallJumpCount - 1)];
    count >>= kSmallJumpBits;
    for (int digit = 0; count != 0; ++digit, count >>= kDigitBits)
        jump = compose(jump, tables.high[std::size_t(digit)][count & (kDigitCount - 1)]);
    return jump;
}

}  // namespace engine
