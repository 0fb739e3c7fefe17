/*
 * Tests median-cut quantisation of packed RGB bytes into a palette plus one index per pixel.
 * shown() maps a pixel's index back to its palette colour, and both tests compare that colour with
 * the input. In the first, the palette can hold every colour. In the second, clusters must merge
 * into their weighted means, and a repeat run on the same input must give the same palette and
 * indices.
 */
#include "animation/median_cut.h"

#include <gtest/gtest.h>

#include <set>

namespace animation {
namespace {

using Palette = std::vector<std::array<uint8_t, 3>>;

std::array<uint8_t, 3> shown(const Palette& palette, const std::vector<uint8_t>& indices,
                             std::size_t pixel) {
    EXPECT_LT(indices[pixel], palette.size());
    return palette[indices[pixel]];
}

TEST(MedianCut, PicturesOfNoMoreColoursThanAllowedKeepThemExactly) {
    std::vector<uint8_t> rgb;
    // i*7 wraps modulo 256, but the first channel i alone keeps all 256 colours distinct. The
    // reversed second pass then gives 512 pixels, each colour twice.
    for (int i = 0; i < 256; ++i)  // every pixel twice, in two orders
        rgb.insert(rgb.end(), {uint8_t(i), uint8_t(i * 7), uint8_t(255 - i)});
    for (int i = 255; i >= 0; --i)
        rgb.insert(rgb.end(), {uint8_t(i), uint8_t(i * 7), uint8_t(255 - i)});
    Palette palette;
    std::vector<uint8_t> indices;
    median_cut(rgb, 256, palette, indices);
    ASSERT_EQ(indices.size(), 512u);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const auto color = shown(palette, indices, i);
        EXPECT_EQ(color, (std::array<uint8_t, 3>{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]})) << i;
    }
}

// Clusters of close colours, fewer than the pixels' colours but as many as the palette may hold:
// each cluster becomes its mean, weighted by how often each colour occurs.
TEST(MedianCut, ClustersBecomeTheirWeightedMeans) {
    const std::array<std::array<int, 3>, 3> centres{
        {{20, 200, 40}, {200, 30, 90}, {120, 120, 250}}};
    std::vector<uint8_t> rgb;
    // Each cluster gives 7 pixels: d = 0 three times plus d = 1 to 4 once each, so cluster c
    // occupies pixels c*7 to c*7+6. For the first centre the reds are 18, 18, 18, 19, 20, 21, 22,
    // summing to 136 with mean 19.43.
    for (const auto& centre : centres)
        for (int d = 0; d < 5; ++d)
            for (int copies = 0; copies < (d == 0 ? 3 : 1); ++copies)  // the centre thrice
                rgb.insert(rgb.end(), {uint8_t(centre[0] + d - 2), uint8_t(centre[1] - d + 2),
                                       uint8_t(centre[2] + (d % 2))});
    Palette palette;
    std::vector<uint8_t> indices;
    median_cut(rgb, 3, palette, indices);
    ASSERT_EQ(palette.size(), 3u);
    for (std::size_t c = 0; c < centres.size(); ++c) {
        int sums[3] = {}, count = 0;
        for (std::size_t i = c * 7; i < c * 7 + 7; ++i, ++count)
            for (int k = 0; k < 3; ++k) sums[k] += rgb[3 * i + std::size_t(k)];
        const auto color = shown(palette, indices, c * 7);
        for (std::size_t i = c * 7; i < c * 7 + 7; ++i)
            EXPECT_EQ(shown(palette, indices, i), color);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(color[std::size_t(k)], double(sums[k]) / count, 0.5) << c << " " << k;
    }
    // Asked again, the same answer.
    Palette again;
    std::vector<uint8_t> again_indices;
    median_cut(rgb, 3, again, again_indices);
    EXPECT_EQ(again, palette);
    EXPECT_EQ(again_indices, indices);
}

}  // namespace
}  // namespace animation
