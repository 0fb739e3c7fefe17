/*
 * Checks `generate_dual_line`, which gives each pixel of a depth line a background column in
 * 0..P-1, against `reference_line`. That reference keeps a ring of L = P - shift entries: when the
 * shift rises it drops entries at its position, and when it falls it adds new dots in front. Tests
 * compare the two on flat, alternating, plateau and random lines, then check that level stretches
 * repeat at their separation.
 */
#include "engine/dual_line_generator.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using namespace engine;

namespace {

// s(v) = v × max_shift / 255: separations from P down to P - max_shift.
ShiftTable linear_shifts(int max_shift) {
    // Integer division: with `max_shift` 5, level 51 gives 1 and 255 gives 5.
    ShiftTable shifts{};
    for (int v = 0; v < kDepthLevels; ++v) shifts[std::size_t(v)] = int16_t(v * max_shift / 255);
    return shifts;
}

// The ring as a copied array, step by step as the frame of the style describes it, with dot
// indices: below P a column (negative: column + P), from P on new dots that remember the column
// where they first appear.
std::vector<int16_t> reference_line(const ShiftTable& s, int P, const std::vector<int16_t>& d) {
    const int width = int(d.size());
    auto shift = [&](int x) { return int(s[std::size_t(uint8_t(d[std::size_t(x)]))]); };
    // The ring starts from the shift of the middle pixel, clamped to 0 when the line is one pixel
    // wide.
    int prev = shift(std::max(width / 2 - 1, 0));
    int L = P - prev;
    std::vector<int> ring(std::size_t(P) * 2), copy;
    // With P = 10 and shift 0 the ring holds 9, 8, …, 0. An entry goes negative only when the
    // shift at `width / 2` exceeds the starting one.
    for (int j = 0; j < L; ++j) ring[std::size_t(j)] = (P - shift(width / 2) - 1 - j) % P;
    // Dot numbers from P up are new dots, so they cannot clash with columns below P.
    int N = P, pos = 0;
    std::map<int, int> column_of_new;
    std::vector<int16_t> out;
    for (int x = 0; x < width; ++x) {
        const int t = shift(x);
        // A snapshot of the ring, taken because it is rewritten in place.
        if (t != prev) copy.assign(ring.begin(), ring.begin() + L);
        if (t > prev) {
            const int n = t - prev;
            // The n entries at `pos` are dropped. With L = 10, pos = 3 and n = 2 the ring becomes
            // copy[5..9] then copy[0..2].
            for (int j = 0; j < L - n; ++j)
                ring[std::size_t(j)] = copy[std::size_t((pos + n + j) % L)];
            L -= n;
            pos = 0;
        } else if (t < prev) {
            const int n = prev - t;
            for (int j = 0; j < n; ++j) {
                ring[std::size_t(j)] = N + j;
                // A new dot shows the column of the pixel where it first appears, modulo P.
                column_of_new[N + j] = (x + j) % P;
            }
            for (int j = 0; j < L; ++j) ring[std::size_t(n + j)] = copy[std::size_t((pos + j) % L)];
            L += n;
            N += n;
            pos = 0;
        }
        prev = t;
        const int k = ring[std::size_t(pos)];
        out.push_back(int16_t(k < 0 ? k + P : k < P ? k : column_of_new[k]));
        // The ring is read cyclically.
        if (++pos == L) pos = 0;
    }
    return out;
}

std::vector<int16_t> generate(const ShiftTable& s, int P, const std::vector<int16_t>& d) {
    DotQueue queue;
    // -1 marks any pixel the generator leaves unset.
    std::vector<int16_t> columns(d.size(), -1);
    generate_dual_line(s, P, d, int(d.size()), queue, columns);
    return columns;
}

}  // namespace

TEST(DualLineGenerator, FlatLineRepeatsTheBackgroundFromItsMiddleShift) {
    const ShiftTable s = linear_shifts(5);
    const std::vector<int16_t> flat(30, 0);
    std::vector<int16_t> expected;
    // With depth 0 the shift is 0, so P = 10 gives 9, 8, …, 0 repeated.
    for (int x = 0; x < 30; ++x) expected.push_back(int16_t(9 - x % 10));  // P - 0 - 1 - j
    EXPECT_EQ(generate(s, 10, flat), expected);
}

TEST(DualLineGenerator, MatchesTheCopyingRingOnStepsAndNoise) {
    std::mt19937 random(12345);
    for (const int P : {10, 37, 600, 3000}) {
        const ShiftTable s = linear_shifts(P / 2);
        for (int trial = 0; trial < 6; ++trial) {
            // Widths 1 and 2 test the middle-shift clamp. The other widths are random from 50 to
            // 1549 with a fixed seed.
            const int width = trial == 0 ? 1 : trial == 1 ? 2 : 50 + int(random() % 1500);
            std::vector<int16_t> d(static_cast<std::size_t>(width));
            for (int x = 0; x < width; ++x) {
                // Trials alternate between noise, 0/255 every pixel, and plateaus.
                if (trial % 3 == 0)
                    d[std::size_t(x)] = int16_t(random() % 256);
                else if (trial % 3 == 1)
                    d[std::size_t(x)] = int16_t(x % 2 ? 255 : 0);
                else
                    d[std::size_t(x)] = int16_t((x / 97) % 2 ? 200 : 30);
            }
            ASSERT_EQ(generate(s, P, d), reference_line(s, P, d))
                << "P " << P << " trial " << trial;
        }
    }
}

TEST(DualLineGenerator, LevelDepthRepeatsThePixelOneSeparationLeft) {
    const int P = 64;
    const ShiftTable s = linear_shifts(20);
    std::vector<int16_t> d(400, 0);
    for (int x = 150; x < 250; ++x) d[std::size_t(x)] = 255;  // a raised block
    const std::vector<int16_t> columns = generate(s, P, d);
    for (int x = 0; x < 400; ++x) {
        // The separation is 64 on the far plane and 44 on the block.
        const int separation = P - s[std::size_t(uint8_t(d[std::size_t(x)]))];
        const int left = x - separation;
        if (left < 0) continue;
        bool level = true;
        for (int i = left; i <= x; ++i) level = level && d[std::size_t(i)] == d[std::size_t(x)];
        if (level) {
            EXPECT_EQ(columns[std::size_t(x)], columns[std::size_t(left)]) << x;
        }
        // Every column must lie in 0..P-1.
        EXPECT_GE(columns[std::size_t(x)], 0);
        EXPECT_LT(columns[std::size_t(x)], P);
    }
}
