// From separations back to depth. A stereogram made by this system with known settings turns
// back into the depth levels it was made from, through the inverse of the engine's separation
// rule; any other is drawn linearly between its background and its nearest separation.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/shift_table.h"

namespace reveal {

inline constexpr uint16_t kDepthFar = 0;
inline constexpr uint16_t kDepthNear = 65535;

struct ScaleInputs {
    double background = 0;  // the separation of the far plane (diverging) or the near plane
    double nearest = 0;     // the separation furthest from the background among the pixels
    bool converging = false;
    int pattern_width = 0;    // given; 0: unknown
    int depth_factor = 0;     // given; 0: unknown
    int pixels_per_inch = 0;  // given; 0: unknown
};

struct DepthScale {
    bool by_rule = false;  // through the engine's rule; else linear
    engine::ShiftRule rule;
    bool converging = false;
    double background = 0, nearest = 0;
    // Depth 0..65535 per separation in sixteenths of a pixel.
    std::vector<uint16_t> table;
};

// The scale for a picture. The engine's rule is used when the settings are given or the
// background lies on a whole pixel, as the engine puts it, with the default depth factor and
// pixels per inch.
DepthScale choose_depth_scale(const ScaleInputs& inputs, int highest_separation);

}  // namespace reveal
