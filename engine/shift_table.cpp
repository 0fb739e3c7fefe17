// Depth shift table. The values called "single" are rounded to float exactly where they are
// formed: each expression is evaluated in double and rounded once, because rounding the operands
// of a float expression separately gives different table entries.
#include "engine/shift_table.h"

#include <cmath>

namespace engine {
namespace {

inline float single(double value) { return static_cast<float>(value); }

// 2.5 inches between the eyes, in output pixels.
int16_t eye_separation(int16_t pixels_per_inch) {
    return static_cast<int16_t>(std::trunc(pixels_per_inch * 2.5));
}

// Ratio of the near-plane separation to the far-plane separation.
float depth_ratio(int16_t depth_factor) {
    const float one_110th = 1.0f / 110.0f;  // the float nearest to 1/110
    const float five_hundredths = 0.05f;
    return single(double(100 - depth_factor) * double(one_110th) + double(five_hundredths));
}

// Separation from a quotient that may be infinite, NaN or outside 1..pattern width.
int16_t clamped_separation(double quotient, int16_t pattern_width) {
    if (std::isnan(quotient) || quotient >= pattern_width) return pattern_width;
    if (quotient < 1.0) return 1;
    return static_cast<int16_t>(std::trunc(quotient));
}

}  // namespace

ShiftTable build_shift_table(int16_t pattern_width, int16_t depth_factor, int16_t pixels_per_inch,
                             bool maximize_depth) {
    const double P = pattern_width;
    const int16_t E = eye_separation(pixels_per_inch);
    const float R = depth_ratio(depth_factor);
    const float W = single(P * double(R));  // near-plane separation

    ShiftTable table{};
    if (maximize_depth) {
        for (int d = 0; d < kDepthLevels; ++d) {
            const double shift = std::trunc(double(single(d * double(W) / kTopDepthLevel)));
            table[d] = static_cast<int16_t>(pattern_width - clamped_separation(P - shift, pattern_width));
        }
        return table;
    }

    // Screen level M: the depth level at which the separation would be zero.
    const float numerator = single(kTopDepthLevel * double(single(double(W) - E)));
    const float denominator = single(E * double(single(double(R) - 1.0)));
    const float M = single(double(numerator) / double(denominator));
    const float B = single(double(single(E / P)) - 1.0);
    for (int d = 0; d < kDepthLevels; ++d) {
        const float u = single(double(M) - d);
        const float v = single(double(M) * double(B) + double(u));
        const float w = single(E * double(u));
        table[d] = static_cast<int16_t>(pattern_width -
                                        clamped_separation(double(w) / double(v), pattern_width));
    }
    return table;
}

}  // namespace engine
