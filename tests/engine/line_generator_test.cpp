/*
 * Checks how pixels are linked to pattern dots as the shift changes along a depth line, how one
 * random draw per dot becomes a palette index, and the helpers for guide marks and for filtering
 * and inverting depth lines. A line is made by building a ShiftTable from Settings, turning it
 * into LineParams with make_line_params, sizing a LineWorkspace with prepare_line_workspace and
 * then calling generate_line, which fills dots and line and returns the dot count. Most generator
 * cases are compared with reference_line, a plain array ring, for dots, palette indices and the
 * final random state. Depth lines given to the generator are the line width plus one pattern width
 * long.
 */
#include "engine/line_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/depth_line.h"

namespace engine {
namespace {

// The generator as first described: the ring is an array that is copied and rebuilt at every
// change of separation, and every dot of the line is drawn in order.
struct ReferenceLine {
    // Dot number read by each pixel; dots are numbered in the order they are created.
    std::vector<int32_t> dots;  // dot index per pixel
    std::vector<int16_t> line;  // palette index per pixel
    int32_t dot_count = 0;
};

// Keeps the repeating dots as an array ring of L entries read at pos; the first pixel's shift s
// sets L = P − s, holding dots 0..L−1. When the shift grows by n, the n dots from pos on are
// dropped; when it falls by n, n new dots numbered from N go in front of the dots from pos on.
// Either way the ring is rebuilt from a copy and reading restarts at its front.
ReferenceLine reference_line(const LineParams& params, const std::vector<int16_t>& depth, int y,
                             RandomGenerator& random) {
    const ShiftTable& s = *params.shifts;
    const int P = params.pattern_width;
    std::vector<int32_t> ring(P), copy(P);
    int L = P - s[depth[0]];
    for (int j = 0; j < L; ++j) ring[j] = j;
    int32_t N = L;
    int pos = 0;
    int prev = s[depth[0]];
    ReferenceLine out;
    for (int x = 0; x < params.width; ++x) {
        const int t = s[depth[x]];
        if (t > prev) {
            const int n = t - prev;
            copy = ring;
            for (int j = 0; j < L - n; ++j) ring[j] = copy[(pos + n + j) % L];
            L -= n;
            pos = 0;
        } else if (t < prev) {
            const int n = prev - t;
            copy = ring;
            for (int j = 0; j < n; ++j) ring[j] = N + j;
            for (int j = 0; j < L; ++j) ring[n + j] = copy[(pos + j) % L];
            L += n;
            N += n;
            pos = 0;
        }
        prev = t;
        out.dots.push_back(ring[pos]);
        if (++pos == L) pos = 0;
    }
    // Draws happen only after the whole line is linked, so they follow dot number order and
    // exactly N are used.
    std::vector<int> dot(N);
    const int T = static_cast<int>(params.dot_threshold);
    for (int32_t k = 0; k < N; ++k) {
        const int16_t r = draw_random(random);
        // Random colour keeps the low four bits, an index 0..15; otherwise the low 14 bits,
        // 0..16383, give an on dot (1) when below the threshold.
        dot[k] = params.output_style == kRandomColor ? (r & 15) : ((r & 0x3FFF) < T ? 1 : 0);
    }
    // Only an on dot takes this row index under custom colour; y 0 always gives 1, and a row near
    // the bottom can reach 256 before the clamp.
    int g = static_cast<int>(double(y) * 256.0 / params.height) + 1;
    g = std::clamp(g, 0, 255);
    for (int x = 0; x < params.width; ++x) {
        const int v = dot[out.dots[x]];
        out.line.push_back(
            static_cast<int16_t>(params.output_style == kCustomColor ? std::min(g * v, 255) : v));
    }
    out.dot_count = N;
    return out;
}

// Runs link_pixels alone, from the first pixel's shift and a ring of P minus that shift, so no
// random draws are made; dot_count receives its returned count.
std::vector<int32_t> link_only(const ShiftTable& shifts, int P, const std::vector<int16_t>& depth,
                               int32_t& dot_count) {
    FreshDots fresh;
    const int16_t shift = shifts[depth[0]];
    std::vector<int32_t> dots(depth.size());
    dot_count = link_pixels(depth.data(), static_cast<int>(depth.size()), shifts, shift, P - shift,
                            fresh, dots.data());
    return dots;
}

Settings settings_with(int16_t style, int16_t pattern_width) {
    Settings settings;
    settings.output_style = style;
    settings.pattern_width = pattern_width;
    return settings;
}

// The expected numbers are what the reference ring gives if this table shifts depth 0 by 0 and
// depth 255 by 5: pixels 0..7 read dots 0..7 of a ten-dot ring; at pixel 8 the shift grows by 5,
// so dots 8, 9, 0, 1, 2 go and the ring is 3..7; eight pixels later the read position is 3, so at
// pixel 16 new dots 10..14 go in front of 6, 7, 3, 4, 5, giving 15 dots.
TEST(LineGenerator, WorkedExampleOfNarrowingAndWidening) {
    const ShiftTable shifts = build_shift_table(10, 50, 80, false);
    std::vector<int16_t> depth(24, 0);
    std::fill(depth.begin() + 8, depth.begin() + 16, 255);
    int32_t dot_count = 0;
    const std::vector<int32_t> dots = link_only(shifts, 10, depth, dot_count);
    const std::vector<int32_t> expected = {0, 1, 2, 3, 4,  5,  6,  7,  3,  4, 5, 6,
                                           7, 3, 4, 5, 10, 11, 12, 13, 14, 6, 7, 3};
    EXPECT_EQ(dots, expected);
    EXPECT_EQ(dot_count, 15);
}

// 59 = 60 − 1, so a flat depth of 0 shifts by one here, and with no change of shift no dot is ever
// added or dropped.
TEST(LineGenerator, FlatLineRepeatsEvery59PixelsWithTheStartSettings) {
    const ShiftTable shifts = build_shift_table(60, 50, 80, false);
    std::vector<int16_t> depth(300, 0);
    int32_t dot_count = 0;
    const std::vector<int32_t> dots = link_only(shifts, 60, depth, dot_count);
    for (int x = 0; x < 300; ++x) ASSERT_EQ(dots[x], x % 59);
    EXPECT_EQ(dot_count, 59);
}

TEST(LineGenerator, FirstBlackAndWhiteLineAfterTheStartSeed) {
    const Settings settings = settings_with(kBlackWhite, 60);
    const ShiftTable shifts = build_shift_table(settings);
    const LineParams params = make_line_params(settings, shifts, 200, 10);
    LineWorkspace workspace;
    prepare_line_workspace(workspace, 200, 60);
    // The line starts at −1 so any pixel left unwritten would show.
    std::vector<int16_t> depth(260, 0), line(200, -1);
    std::vector<int32_t> dots(200);
    RandomGenerator random;
    seed_random(random, kStartSeed);
    EXPECT_EQ(generate_line(params, depth, 0, random, workspace, dots, line), 59);
    const std::vector<int16_t> first(line.begin(), line.begin() + 8);
    EXPECT_EQ(first, (std::vector<int16_t>{1, 0, 0, 1, 1, 1, 1, 0}));
    // 59 dots repeat every 59 pixels, so each later pixel copies the one a repeat earlier.
    for (int x = 59; x < 200; ++x) ASSERT_EQ(line[x], line[x - 59]);
    // Exactly 59 draws were used.
    RandomGenerator expected;
    seed_random(expected, kStartSeed);
    skip_random(expected, 59);
    EXPECT_EQ(random.state, expected.state);
}

TEST(LineGenerator, DotThresholdFromThePixelDensity) {
    // An empty table, since the threshold comes from the density alone. All four pairs equal
    // density × 16383 / 100 rounded down, e.g. 50 × 16383 = 819150, / 100 = 8191, so against a
    // 14-bit draw a dot is on for about density per cent of draws.
    const ShiftTable shifts{};
    const std::pair<int16_t, int> cases[] = {{1, 163}, {10, 1638}, {50, 8191}, {99, 16219}};
    for (auto [density, threshold] : cases) {
        Settings settings;
        settings.pixel_density = density;
        EXPECT_EQ(make_line_params(settings, shifts, 10, 10).dot_threshold, threshold) << density;
    }
}

// The queue of dot runs gives exactly the copy-based ring's output, palette indices and random
// sequence, on random depth lines of every kind, by both ways of colouring the dots.
TEST(LineGenerator, EqualsTheCopyBasedRingOnRandomLines) {
    // Fixed seed, so every run checks the same cases.
    std::mt19937 rng(12345);
    const int16_t widths[] = {10, 11, 60, 97, 600, 3000};
    const int16_t styles[] = {kBlackWhite, kRandomColor, kCustomColor};
    for (int16_t P : widths) {
        for (int trial = 0; trial < 6; ++trial) {
            Settings settings = settings_with(styles[trial % 3], P);
            settings.depth_factor = static_cast<int16_t>(1 + rng() % 100);
            settings.maximize_depth = static_cast<int16_t>(trial % 2);
            settings.pixel_density = static_cast<int16_t>(1 + rng() % 99);
            const ShiftTable shifts = build_shift_table(settings);
            const int width = 1 + static_cast<int>(rng() % 1500);
            const LineParams params = make_line_params(settings, shifts, width, 37);

            // Flat runs, smooth slopes and noise, mixed.
            std::vector<int16_t> depth(width + P);
            // A random walk: a quarter of pixels keep the level, a quarter move it by −3..+3, and
            // the other half jump to a new level one time in eight.
            int level = static_cast<int>(rng() % 256);
            for (auto& d : depth) {
                switch (rng() % 4) {
                case 0: break;
                case 1: level = std::clamp(level + static_cast<int>(rng() % 7) - 3, 0, 255); break;
                default:
                    if (rng() % 8 == 0) level = static_cast<int>(rng() % 256);
                    break;
                }
                d = static_cast<int16_t>(level);
            }
            for (std::size_t table_size : {std::size_t{0}, std::size_t{1}}) {
                RandomGenerator ours{static_cast<uint32_t>(rng())};
                // The reference starts from a copy of the same state, so equal end states mean the
                // same number of draws.
                RandomGenerator reference = ours;
                LineWorkspace workspace;
                prepare_line_workspace(workspace, width, P, table_size);
                std::vector<int16_t> line(width);
                std::vector<int32_t> dots(width);
                const int y = static_cast<int>(rng() % 37);
                const int64_t count = generate_line(params, depth, y, ours, workspace, dots, line);
                const ReferenceLine expected = reference_line(params, depth, y, reference);
                ASSERT_EQ(count, expected.dot_count) << P << ' ' << trial;
                ASSERT_EQ(dots, expected.dots) << P << ' ' << trial;
                ASSERT_EQ(line, expected.line) << P << ' ' << trial << ' ' << table_size;
                ASSERT_EQ(ours.state, reference.state) << P << ' ' << trial;
            }
        }
    }
}

TEST(LineGenerator, WorstCaseLineAlternatingEveryPixel) {
    for (int16_t P : {60, 3000}) {
        const Settings settings = settings_with(kBlackWhite, P);
        const ShiftTable shifts = build_shift_table(settings);
        const int width = 1200;
        const LineParams params = make_line_params(settings, shifts, width, 1);
        std::vector<int16_t> depth(width + P);
        // Depth alternates 0 and 255, so the shift changes at every pixel and each pixel drops or
        // adds dots.
        for (std::size_t x = 0; x < depth.size(); ++x) depth[x] = x % 2 ? 255 : 0;
        RandomGenerator ours{875}, reference{875};
        LineWorkspace workspace;
        prepare_line_workspace(workspace, width, P);
        std::vector<int16_t> line(width);
        std::vector<int32_t> dots(width);
        generate_line(params, depth, 0, ours, workspace, dots, line);
        EXPECT_EQ(line, reference_line(params, depth, 0, reference).line);
        EXPECT_EQ(ours.state, reference.state);
    }
}

TEST(LineGenerator, CustomColorIndexRunsDownThePicture) {
    Settings settings = settings_with(kCustomColor, 10);
    settings.pixel_density = 99;
    const ShiftTable shifts = build_shift_table(settings);
    const LineParams params = make_line_params(settings, shifts, 40, 480);
    LineWorkspace workspace;
    prepare_line_workspace(workspace, 40, 10);
    std::vector<int16_t> depth(50, 0), line(40);
    std::vector<int32_t> dots(40);
    RandomGenerator random{875};
    // With height 480: y 0 gives 0 + 1 = 1; y 240 gives 240 × 256 / 480 + 1 = 129; y 479 gives 255
    // + 1 = 256, clamped to 255.
    for (auto [y, index] : {std::pair{0, 1}, std::pair{240, 129}, std::pair{479, 255}}) {
        generate_line(params, depth, y, random, workspace, dots, line);
        // Density 99 leaves nearly every dot on, so each pixel is 0 or the row's index and the
        // index does appear.
        for (int16_t v : line) ASSERT_TRUE(v == 0 || v == index) << y << ' ' << v;
        EXPECT_NE(std::count(line.begin(), line.end(), index), 0) << y;
    }
}

// All four agree with height / 32 rounded down but never below 10: 480 gives 15, 1000 gives 31.
TEST(GuideDots, CountFollowsTheHeight) {
    EXPECT_EQ(guide_dot_count(319), 10);
    EXPECT_EQ(guide_dot_count(320), 10);
    EXPECT_EQ(guide_dot_count(480), 15);
    EXPECT_EQ(guide_dot_count(1000), 31);
}

TEST(GuideDots, TwoMarksOnePatternWidthApart) {
    std::vector<int16_t> line(640, 1);
    draw_guide_dots(line, 640, 60, 10);
    for (int x = 0; x < 640; ++x) {
        // Marks start half a pattern width either side of the centre, 320 − 30 = 290 and 320 + 30
        // = 350, each as wide as the dot count, and set those pixels to 0.
        const bool in_mark = (x >= 290 && x < 300) || (x >= 350 && x < 360);
        ASSERT_EQ(line[x], in_mark ? 0 : 1) << x;
    }
}

TEST(GuideDots, MarksOutsideTheLineAreClipped) {
    std::vector<int16_t> line(20, 1);
    line.resize(40, 7);                 // entries past the width must stay as they are
    draw_guide_dots(line, 20, 60, 10);  // marks at -20..-11 and 40..49
    EXPECT_EQ(std::count(line.begin(), line.begin() + 20, 0), 0);
    EXPECT_EQ(std::count(line.begin() + 20, line.end(), 7), 20);
    std::vector<int16_t> narrow(30, 1);
    draw_guide_dots(narrow, 30, 20, 12);  // marks at 5..16 and 25..36
    // All 12 pixels of 5..16 are inside, but only 25..29, five, of 25..36.
    EXPECT_EQ(std::count(narrow.begin(), narrow.end(), 0), 12 + 5);
}

TEST(DepthLine, FilterTakesTheMeanOfUnfilteredNeighbours) {
    std::vector<int16_t> depth = {0, 3, 9, 255, 1, 2, 100};
    // Each output averages the pixel and the next two as they were before filtering, with the last
    // value standing in past the end, and the last pixel is kept; the division truncates, 267 / 3
    // = 89.
    filter_depth_line(depth, 7);
    // (0+3+9)/3, (3+9+255)/3, (9+255+1)/3, (255+1+2)/3, (1+2+100)/3, (2+100+100)/3, 100
    EXPECT_EQ(depth, (std::vector<int16_t>{4, 89, 88, 86, 34, 67, 100}));
}

TEST(DepthLine, InversionComplementsEveryPosition) {
    std::vector<int16_t> depth = {0, 1, 128, 255, 9};
    // Only the first 4 entries, the given count, become 255 minus their value; the trailing 9
    // stays.
    invert_depth_line(depth, 4);
    EXPECT_EQ(depth, (std::vector<int16_t>{255, 254, 127, 0, 9}));
}

}  // namespace
}  // namespace engine
