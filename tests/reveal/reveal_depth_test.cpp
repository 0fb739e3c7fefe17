#include "reveal/reveal_depth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "depthmap/depth_file.h"
#include "depthmap/text_depth.h"
#include "engine/line_generator.h"
#include "engine/random_generator.h"
#include "engine/shift_table.h"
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

// The revealed map against the depth levels, over the columns it covers (the strips at the sides
// with no pair stay out).
double revealed_correlation(const DepthMap& revealed, const DepthLevels& depth, int margin) {
    std::vector<double> got, expected;
    for (int y = 0; y < depth.height; ++y)
        for (int x = margin; x < depth.width - margin; ++x) {
            got.push_back(revealed.values[std::size_t(y * depth.width + x)]);
            expected.push_back(depth.levels[std::size_t(y * depth.width + x)]);
        }
    return correlation(got, expected);
}

DepthLevels rectangle_depth(int width, int height, int inset_x, int inset_y, uint8_t level) {
    DepthLevels depth{width, height, std::vector<uint8_t>(std::size_t(width * height), 0)};
    for (int y = inset_y; y < height - inset_y; ++y)
        for (int x = inset_x; x < width - inset_x; ++x)
            depth.levels[std::size_t(y * width + x)] = level;
    return depth;
}

TEST(Reveal, TextTurnedIntoAStereogramIsRevealedReadably) {
    const DepthLevels depth = text_depth("HI\\nTX", 480, 320);
    for (const int16_t style : {engine::kBlackWhite, engine::kRandomColor}) {
        const GreyPicture stereogram = make_stereogram(depth, style);
        DepthMap revealed;
        RevealResult result;
        std::string error;
        ASSERT_TRUE(reveal_depth(stereogram, {}, revealed, result, error)) << error;
        EXPECT_NEAR(result.background, 59,
                    0.2);  // the far plane's separation with pattern width 60
        EXPECT_FALSE(result.converging);
        EXPECT_TRUE(result.by_rule);
        const double r = revealed_correlation(revealed, depth, 40);
        std::printf("style %d: revealed text correlates %.3f with its depth map\n", style, r);
        EXPECT_GE(r, 0.75);  // flat letters: their sharp edges carry most of the error
    }
}

// A near surface over most of the picture, at several pattern widths: the far plane around it
// is still the background, and the depth levels come back through the separation rule.
TEST(Reveal, NearSurfaceOverMostOfThePictureComesBackAtItsLevel) {
    for (const int16_t width : {24, 60, 130}) {
        const DepthLevels depth = rectangle_depth(640, 240, 80, 30, 160);
        const GreyPicture stereogram = make_stereogram(depth, engine::kBlackWhite, width);
        DepthMap revealed;
        RevealResult result;
        std::string error;
        ASSERT_TRUE(reveal_depth(stereogram, {}, revealed, result, error)) << width << error;
        EXPECT_NEAR(result.background, width - 0.5, 0.7) << width;
        ASSERT_TRUE(result.by_rule) << width;
        const uint16_t centre = revealed.values[std::size_t(120 * 640 + 320)];
        // A pixel of separation spans 600 / width levels or so.
        EXPECT_NEAR(centre / 257.0, 160, 600.0 / width) << width;
        EXPECT_LT(revealed.values[std::size_t(10 * 640 + 320)] / 257.0, 12) << width;
        EXPECT_GE(revealed_correlation(revealed, depth, width), 0.95) << width;
    }
}

TEST(Reveal, ConvergingPicturesAreToldAndShownTheRightWayRound) {
    const DepthLevels depth = rectangle_depth(480, 200, 150, 50, 255);
    DepthLevels inverted = depth;
    for (uint8_t& level : inverted.levels) level = uint8_t(255 - level);
    const GreyPicture stereogram = make_stereogram(inverted);  // what --converging makes
    DepthMap revealed;
    RevealResult result;
    std::string error;
    ASSERT_TRUE(reveal_depth(stereogram, {}, revealed, result, error)) << error;
    EXPECT_TRUE(result.converging);
    EXPECT_GE(revealed_correlation(revealed, depth, 60), 0.85);
    // Told the other way, the shape sinks instead (or nothing is shown at all).
    if (reveal_depth(stereogram, {.viewing = Viewing::Diverging}, revealed, result, error)) {
        EXPECT_LE(revealed_correlation(revealed, depth, 60), 0.0);
    }
}

TEST(Reveal, RefusesPicturesWithoutAStereogram) {
    uint32_t state = 1;
    const auto noise = [&](int, int) {
        return uint8_t((state = state * 1664525u + 1013904223u) >> 24);
    };
    const auto flat = [](int, int) { return uint8_t(128); };
    // Smooth light and shade, as in a photograph.
    const auto shade = [](int x, int y) {
        return uint8_t(128 + 60 * std::sin(x / 37.0) * std::cos(y / 23.0) + x / 10);
    };
    const std::function<uint8_t(int, int)> kinds[] = {noise, flat, shade};
    for (const auto& kind : kinds) {
        GreyPicture picture;
        picture.reset(400, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 400; ++x) picture.row(y)[x] = kind(x, y);
        DepthMap depth;
        GreyPicture view;
        RevealResult result;
        std::string error;
        EXPECT_FALSE(reveal_depth(picture, {}, depth, result, error));
        EXPECT_EQ(error, "no stereogram found: the picture has no repeating pattern");
        EXPECT_FALSE(difference_view(picture, {.pattern_width = 60}, view, result, error));
    }
    // A stereogram of one flat plane has no depth to show.
    const DepthLevels plane{400, 60, std::vector<uint8_t>(400 * 60, 0)};
    DepthMap depth;
    RevealResult result;
    std::string error;
    EXPECT_FALSE(reveal_depth(make_stereogram(plane), {}, depth, result, error));
    EXPECT_EQ(error, "the stereogram shows one flat plane: there is no depth to reveal");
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
