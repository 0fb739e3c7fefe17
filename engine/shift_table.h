// The depth shift table: for every depth level 0-255 the shift s(d); the separation used for
// depth d is pattern width - s(d) pixels. Built once per job from the settings.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings.h"

namespace engine {

inline constexpr int kDepthLevels = 256;
inline constexpr int kTopDepthLevel = kDepthLevels - 1;

using ShiftTable = std::array<int16_t, kDepthLevels>;

// Builds the table with the perspective rule (Maximize Quality) or the linear rule (Maximize
// Depth). Every separation it yields lies in 1..pattern width: a setting whose geometry gives a
// separation outside that range (eye separation between the near-plane separation and the
// pattern width, or a near plane narrower than one pixel) is clamped into it.
ShiftTable build_shift_table(int16_t pattern_width, int16_t depth_factor, int16_t pixels_per_inch,
                             bool maximize_depth);

// The rule's values, for separations of depths between the levels.
struct ShiftRule {
    int16_t pattern_width = 0;
    bool maximize_depth = false;
    int16_t eye_separation = 0;  // E: 2.5 inches in pixels
    float near_separation = 0;   // W: the separation of depth level 255 (perspective rule)
    float screen_level = 0;      // M: the depth level whose separation would be 0
    float b = 0;                 // E / P - 1
};

ShiftRule make_shift_rule(int16_t pattern_width, int16_t depth_factor, int16_t pixels_per_inch,
                          bool maximize_depth);

inline ShiftRule make_shift_rule(const Settings& settings) {
    return make_shift_rule(settings.pattern_width, settings.depth_factor, settings.pixels_per_inch,
                           settings.maximize_depth != 0);
}

// The separation in pixels of a depth `level` anywhere in 0..255, not rounded: the table's rule
// without its last truncation, kept within 1..pattern width in the same way.
double unrounded_separation(const ShiftRule& rule, double level);

// A warning when the pattern width is at or beyond the eye separation (2.5 inches at the
// settings' pixels per inch): there the rule gives no depth, or separations that are clamped.
std::optional<std::string> pattern_width_warning(const Settings& settings);

inline ShiftTable build_shift_table(const Settings& settings) {
    return build_shift_table(settings.pattern_width, settings.depth_factor,
                             settings.pixels_per_inch, settings.maximize_depth != 0);
}

}  // namespace engine
