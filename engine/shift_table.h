// The depth shift table: for every depth level 0-255 the shift s(d); the separation used for
// depth d is pattern width - s(d) pixels. Built once per job from the settings.
#pragma once

#include <array>
#include <cstdint>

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

inline ShiftTable build_shift_table(const Settings& settings) {
    return build_shift_table(settings.pattern_width, settings.depth_factor,
                             settings.pixels_per_inch, settings.maximize_depth != 0);
}

}  // namespace engine
