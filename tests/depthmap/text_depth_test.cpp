#include "depthmap/text_depth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "depthmap/bevel.h"

namespace depthmap {
namespace {

struct Ink {
    int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    int rows_with_ink = 0;
};

Ink find_ink(const DepthImage& image) {
    Ink ink;
    for (int y = 0; y < image.height; ++y) {
        bool any = false;
        for (int x = 0; x < image.width; ++x) {
            if (image.at(x, y) == 0) continue;
            any = true;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
        ink.rows_with_ink += any;
    }
    return ink;
}

DepthImage render(const TextRequest& request) {
    DepthImage image;
    std::string error;
    EXPECT_TRUE(render_text_depth(request, image, error)) << error;
    return image;
}

TEST(TextDepth, FillsThePictureCentredInsideTheMarginAsANearPlateau) {
    const DepthImage image = render({.text = "HELLO", .width = 400, .height = 300});
    ASSERT_EQ(image.width, 400);
    const Ink ink = find_ink(image);
    const int margin = picture_margin(400, 300);
    EXPECT_GE(ink.left, margin - 1);
    EXPECT_LE(ink.right, 400 - margin);
    // Wide text fills the width; it is centred both ways.
    EXPECT_GT(ink.right - ink.left, 400 - 2 * margin - 8);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 200, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 150, 2);
    const auto plateau = std::count(image.values.begin(), image.values.end(), kNearest);
    EXPECT_GT(plateau, 400 * 300 / 20);
}

TEST(TextDepth, BackslashNStartsANewLine) {
    const DepthImage one = render({.text = "AB", .width = 300, .height = 300});
    const DepthImage two = render({.text = "A\\nB", .width = 300, .height = 300});
    // Two lines stand taller and narrower than one, with a gap of empty rows between them.
    const Ink a = find_ink(one), b = find_ink(two);
    EXPECT_GT(b.bottom - b.top, 2 * (a.bottom - a.top) - 20);
    EXPECT_LT(b.rows_with_ink, b.bottom - b.top + 1);
    EXPECT_EQ(find_ink(render({.text = "A\nB", .width = 300, .height = 300})).top, b.top);
}

TEST(TextDepth, BevelRisesFromTheOutlineToThePlateau) {
    const DepthImage flat = render({.text = "I", .width = 200, .height = 200});
    const DepthImage bevelled = render({.text = "I", .width = 200, .height = 200, .bevel = 10});
    // Along the middle row: sharp sides when flat; with the bevel, the height grows over the
    // first 10 pixels inside and reaches the plateau.
    const int y = 100;
    int first = 0;
    while (first < 200 && bevelled.at(first, y) == 0) ++first;
    ASSERT_LT(first, 150);
    EXPECT_LT(bevelled.at(first, y), kNearest / 2);
    for (int x = first + 1; x < first + 10; ++x)
        EXPECT_GE(bevelled.at(x, y), bevelled.at(x - 1, y));
    EXPECT_EQ(bevelled.at(first + 11, y), kNearest);
    EXPECT_EQ(flat.at(first + 2, y), kNearest);
}

TEST(TextDepth, RefusesTextWithNothingToDraw) {
    DepthImage image;
    std::string error;
    for (const char* text : {"", "   ", "\\n"}) {
        EXPECT_FALSE(render_text_depth({.text = text}, image, error)) << text;
        EXPECT_EQ(error, "the text has nothing to draw");
    }
}

TEST(DistanceTransform, MatchesBruteForceOnAnIrregularShape) {
    constexpr int w = 13, h = 9;
    std::vector<uint8_t> inside(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) inside[y * w + x] = (x * 7 + y * 3) % 11 != 0 && x > 0;
    const std::vector<float> got = squared_distance_to_outside(inside, w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The border counts as outside: the pixels just beyond the picture.
            float best = float(std::min(
                {(x + 1) * (x + 1), (w - x) * (w - x), (y + 1) * (y + 1), (h - y) * (h - y)}));
            for (int v = 0; v < h; ++v)
                for (int u = 0; u < w; ++u)
                    if (!inside[v * w + u])
                        best = std::min(best, float((u - x) * (u - x) + (v - y) * (v - y)));
            EXPECT_FLOAT_EQ(got[y * w + x], inside[y * w + x] ? best : 0.0f) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace depthmap
