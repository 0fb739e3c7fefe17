#include "reveal/reveal_depth.h"

#include <gtest/gtest.h>

#include <vector>

#include "depthmap/depth_file.h"
#include "depthmap/text_depth.h"
#include "engine/line_generator.h"
#include "engine/random_generator.h"
#include "engine/shift_table.h"
#include "reveal/pattern_width.h"
#include "reveal/separation_map.h"
#include "tests/support/correlation.h"

namespace reveal {
namespace {

using test_support::correlation;

// 8-bit depth levels, rows top to bottom.
struct DepthLevels {
    int width = 0, height = 0;
    std::vector<uint8_t> levels;
};

DepthLevels text_depth(const char* text, int width, int height) {
    depthmap::DepthImage image;
    std::string error;
    EXPECT_TRUE(depthmap::render_text_depth({.text = text, .width = width, .height = height}, image,
                                            error));
    DepthLevels out{width, height, {}};
    for (const uint16_t v : image.values) out.levels.push_back(depthmap::depth_to_8_bits(v));
    return out;
}

// The engine's Black & White stereogram of `depth`, white dots on black.
GreyPicture make_stereogram(const DepthLevels& depth, int16_t style = engine::kBlackWhite,
                            int16_t pattern_width = 60) {
    engine::Settings settings;
    settings.output_style = style;
    settings.pattern_width = pattern_width;
    const engine::ShiftTable shifts = engine::build_shift_table(settings);
    const engine::LineParams params =
        engine::make_line_params(settings, shifts, depth.width, depth.height);
    engine::LineWorkspace workspace;
    engine::prepare_line_workspace(workspace, depth.width, settings.pattern_width);
    engine::RandomGenerator random;
    engine::seed_random(random, engine::kStartSeed);
    std::vector<int16_t> overlay(std::size_t(depth.width + settings.pattern_width)),
        line(std::size_t(depth.width));
    std::vector<int32_t> dots(std::size_t(depth.width));
    GreyPicture picture;
    picture.reset(depth.width, depth.height);
    for (int y = 0; y < depth.height; ++y) {
        const uint8_t* levels = depth.levels.data() + std::size_t(y) * std::size_t(depth.width);
        // The depth line starts with half a pattern width of the first pixel's depth.
        const int lead_in = settings.pattern_width / 2;
        for (int i = 0; i < lead_in; ++i) overlay[std::size_t(i)] = levels[0];
        for (int x = 0; x < depth.width; ++x) overlay[std::size_t(lead_in + x)] = levels[x];
        engine::generate_line(params, overlay, y, random, workspace, dots, line);
        // Palette indices as grey: the Random Color palette's indices make distinct greys too.
        for (int x = 0; x < depth.width; ++x)
            picture.row(y)[x] = uint8_t(line[std::size_t(x)] * 255 / 15);
    }
    return picture;
}

TEST(Reveal, TextTurnedIntoAStereogramIsRevealedReadably) {
    const DepthLevels depth = text_depth("HI\\nTX", 480, 320);
    for (const int16_t style : {engine::kBlackWhite, engine::kRandomColor}) {
        const GreyPicture stereogram = make_stereogram(depth, style);
        GreyPicture revealed;
        RevealResult result;
        std::string error;
        ASSERT_TRUE(reveal_depth(stereogram, {}, revealed, result, error)) << error;
        EXPECT_EQ(result.repeat, 59);  // the far plane's separation with pattern width 60
        const double r = correlation(revealed.values, depth.levels);
        std::printf("style %d: revealed text correlates %.3f with its depth map\n", style, r);
        EXPECT_GE(r, 0.6);
    }
}

TEST(Reveal, FindsTheRepeatAndNotAMultipleOfIt) {
    const DepthLevels flat{400, 40, std::vector<uint8_t>(400 * 40, 0)};
    for (const int16_t width : {10, 25, 60, 130}) {
        const GreyPicture stereogram = make_stereogram(flat, engine::kBlackWhite, width);
        const int expected = width - engine::build_shift_table(width, 50, 80, false)[0];
        EXPECT_EQ(find_repeat(stereogram)->pixels, expected) << width;
        EXPECT_EQ(find_repeat_near(stereogram, width)->pixels, expected) << width;
    }
}

TEST(Reveal, RefusesAPictureThatDoesNotRepeat) {
    GreyPicture noise;
    noise.reset(300, 30);
    uint32_t state = 1;
    for (uint8_t& v : noise.values) v = uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    GreyPicture out;
    RevealResult result;
    std::string error;
    EXPECT_FALSE(reveal_depth(noise, {}, out, result, error));
    EXPECT_EQ(error, "the picture does not repeat along its rows: it is not a stereogram");
    EXPECT_FALSE(difference_view(noise, {.pattern_width = 60}, out, result, error));
    EXPECT_EQ(error, "the picture does not repeat near the pattern width 60");
}

TEST(Reveal, SeparationsArePlacedAnAnchorLeftOfTheRightPoint) {
    // A picture that repeats every 20 pixels on the left and every 12 from column 100 on:
    // pixels whose pair straddles the change match neither.
    GreyPicture picture;
    picture.reset(200, 16);
    uint32_t state = 7;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 200; ++x) {
            const int from = x < 100 ? x - 20 : x - 12;
            picture.row(y)[x] = from >= 0 ? picture.row(y)[from]
                                          : uint8_t((state = state * 1664525u + 1013904223u) >> 24);
        }
    constexpr int anchor = 10;
    const std::vector<uint16_t> s = match_separations(picture, {8, 24}, anchor, 10.0, 2);
    const auto at = [&](int x) { return s[std::size_t(8 * 200 + x)]; };
    EXPECT_EQ(at(50), 20);
    EXPECT_EQ(at(150), 12);
    EXPECT_EQ(at(5), kNoSeparation);  // no pair of any tried separation fits with its window
    EXPECT_EQ(at(196), kNoSeparation);
    // The pixel's pair ends `anchor` to its right (its whole window too): the last pixel whose
    // 20-pixel pairs lie left of the change is 100 - 1 - 10 - 3; the first whose 12-pixel pairs
    // start right of it, 100 + (12 - 10) + 3.
    EXPECT_EQ(at(100 - 1 - anchor - 3), 20);
    EXPECT_EQ(at(100 + 2 + 3), 12);
    EXPECT_EQ(right_point_offset(20, anchor), 10);
    EXPECT_EQ(right_point_offset(8, anchor), 8);
}

TEST(Reveal, DifferenceViewBlackensTheBackground) {
    const DepthLevels depth = text_depth("O", 300, 200);
    const GreyPicture stereogram = make_stereogram(depth);
    GreyPicture view;
    RevealResult result;
    std::string error;
    ASSERT_TRUE(difference_view(stereogram, {}, view, result, error)) << error;
    // Every pixel of the far plane after the first repeat matches its partner; the text's do not.
    int background_lit = 0, background = 0, text_lit = 0, text = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 2 * 60; x < 300; ++x) {
            const bool far_around = depth.levels[std::size_t(y * 300 + x)] == 0 &&
                                    depth.levels[std::size_t(y * 300 + x - 30)] == 0 &&
                                    depth.levels[std::size_t(y * 300 + x - 60)] == 0;
            const bool near = depth.levels[std::size_t(y * 300 + x - 30)] == 255;
            if (far_around) background++, background_lit += view.row(y)[x] != 0;
            if (near) text++, text_lit += view.row(y)[x] != 0;
        }
    EXPECT_LT(background_lit, background / 50);
    EXPECT_GT(text_lit, text / 4);
}

}  // namespace
}  // namespace reveal
