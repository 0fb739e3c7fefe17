#include "engine/shift_table.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ShiftTable, StartSettingsWithPerspectiveRule) {
    const ShiftTable table = build_shift_table(60, 50, 80, false);
    // Depth 0 already shifts by one: the far plane's separation is 59, not 60.
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[1], 1);
    EXPECT_EQ(table[2], 1);
    EXPECT_EQ(table[16], 2);
    EXPECT_EQ(table[48], 5);
    EXPECT_EQ(table[128], 14);
    EXPECT_EQ(table[240], 28);
    EXPECT_EQ(table[255], 30);
}

TEST(ShiftTable, StartSettingsWithLinearRule) {
    const ShiftTable table = build_shift_table(60, 50, 80, true);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[8], 0);
    EXPECT_EQ(table[9], 1);
    EXPECT_EQ(table[255], 30);
}

TEST(ShiftTable, PatternWidthTenOfTheWorkedExample) {
    const ShiftTable table = build_shift_table(10, 50, 80, false);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 5);
}

// Shifts never decrease with depth under a sound geometry, and every separation lies in
// 1..pattern width for every setting, however odd.
TEST(ShiftTable, SeparationsStayWithinOneAndThePatternWidth) {
    const int16_t widths[] = {10, 11, 59, 60, 200, 999, 3000};
    const int16_t factors[] = {1, 50, 99, 100};
    const int16_t resolutions[] = {10, 24, 80, 400, 1199, 1200, 4000};
    for (int16_t P : widths)
        for (int16_t F : factors)
            for (int16_t D : resolutions)
                for (bool linear : {false, true}) {
                    const ShiftTable table = build_shift_table(P, F, D, linear);
                    for (int d = 0; d < kDepthLevels; ++d) {
                        const int separation = P - table[d];
                        ASSERT_GE(separation, 1) << P << ' ' << F << ' ' << D << ' ' << d;
                        ASSERT_LE(separation, P) << P << ' ' << F << ' ' << D << ' ' << d;
                    }
                }
}

TEST(ShiftTable, NearPlaneBelowOnePixelIsClampedToOne) {
    // Pattern width 10, depth factor 100: the nearest levels would get separation 0.
    const ShiftTable table = build_shift_table(10, 100, 80, false);
    EXPECT_EQ(table[255], 9);
    EXPECT_LT(table[100], 9);
}

TEST(ShiftTable, EyeSeparationEqualToPatternWidthGivesNoDepth) {
    // 24 pixels per inch: E = 60 = P, every separation is P.
    const ShiftTable table = build_shift_table(60, 50, 24, false);
    for (int d = 0; d < kDepthLevels; ++d) EXPECT_EQ(table[d], 0) << d;
}

}  // namespace
}  // namespace engine
