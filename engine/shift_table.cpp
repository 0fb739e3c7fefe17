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

ShiftRule make_shift_rule(int16_t pattern_width, int16_t depth_factor, int16_t pixels_per_inch,
                          bool maximize_depth) {
    ShiftRule rule;
    rule.pattern_width = pattern_width;
    rule.maximize_depth = maximize_depth;
    const double P = pattern_width;
    rule.eye_separation = eye_separation(pixels_per_inch);
    const int16_t E = rule.eye_separation;
    const float R = depth_ratio(depth_factor);
    rule.near_separation = single(P * double(R));
    // Screen level M: the depth level at which the separation would be zero.
    const float numerator =
        single(kTopDepthLevel * double(single(double(rule.near_separation) - E)));
    const float denominator = single(E * double(single(double(R) - 1.0)));
    rule.screen_level = single(double(numerator) / double(denominator));
    rule.b = single(double(single(E / P)) - 1.0);
    return rule;
}

ShiftTable build_shift_table(int16_t pattern_width, int16_t depth_factor, int16_t pixels_per_inch,
                             bool maximize_depth) {
    const ShiftRule rule =
        make_shift_rule(pattern_width, depth_factor, pixels_per_inch, maximize_depth);
    const double P = pattern_width;
    const float W = rule.near_separation;
    ShiftTable table{};
    if (maximize_depth) {
        for (int d = 0; d < kDepthLevels; ++d) {
            const double shift = std::trunc(double(single(d * double(W) / kTopDepthLevel)));
            table[d] =
                static_cast<int16_t>(pattern_width - clamped_separation(P - shift, pattern_width));
        }
        return table;
    }
    const float M = rule.screen_level, B = rule.b;
    const int16_t E = rule.eye_separation;
    for (int d = 0; d < kDepthLevels; ++d) {
        const float u = single(double(M) - d);
        const float v = single(double(M) * double(B) + double(u));
        const float w = single(E * double(u));
        table[d] = static_cast<int16_t>(pattern_width -
                                        clamped_separation(double(w) / double(v), pattern_width));
    }
    return table;
}

std::optional<std::string> pattern_width_warning(const Settings& settings) {
    const int16_t eyes = eye_separation(settings.pixels_per_inch);
    if (settings.pattern_width < eyes) return std::nullopt;
    return "the pattern width (" + std::to_string(settings.pattern_width) +
           " pixels) is at or beyond the eye separation of 2.5 inches at " +
           std::to_string(settings.pixels_per_inch) + " pixels per inch (" + std::to_string(eyes) +
           " pixels): the picture shows no depth, or its separations are clamped";
}

double unrounded_separation(const ShiftRule& rule, double level) {
    const double P = rule.pattern_width;
    double quotient;
    if (rule.maximize_depth) {
        quotient = P - level * double(rule.near_separation) / kTopDepthLevel;
    } else {
        const double u = double(rule.screen_level) - level;
        quotient = rule.eye_separation * u / (double(rule.screen_level) * double(rule.b) + u);
    }
    if (std::isnan(quotient) || quotient >= P) return P;
    return quotient < 1.0 ? 1.0 : quotient;
}

}  // namespace engine
