#include "reveal/depth_scale.h"

#include <algorithm>
#include <cmath>

#include "engine/settings.h"
#include "reveal/pair_matcher.h"

namespace reveal {
namespace {

// A background this close to a whole pixel is taken for one the engine made.
constexpr double kWholePixel = 0.15;
// Pixels of a made pair lie between s and s + 1 for a separation truncated to s.
constexpr double kTruncation = 0.5;

// The depth level whose unrounded separation is s: the rule falls as the level rises.
double level_of(const engine::ShiftRule& rule, double s) {
    double near = 0, far = engine::kTopDepthLevel;
    if (s >= engine::unrounded_separation(rule, 0)) return 0;
    if (s <= engine::unrounded_separation(rule, engine::kTopDepthLevel)) return far;
    for (int i = 0; i < 30; ++i) {
        const double middle = (near + far) / 2;
        (engine::unrounded_separation(rule, middle) > s ? near : far) = middle;
    }
    return (near + far) / 2;
}

engine::ShiftRule rule_for(int pattern_width, const ScaleInputs& inputs) {
    const engine::Settings defaults;
    return engine::make_shift_rule(
        int16_t(pattern_width),
        int16_t(inputs.depth_factor ? inputs.depth_factor : defaults.depth_factor),
        int16_t(inputs.pixels_per_inch ? inputs.pixels_per_inch : defaults.pixels_per_inch), false);
}

// Converging pictures put their background at the nearest separation: the pattern width is the
// one whose nearest separation that is.
int converging_pattern_width(const ScaleInputs& inputs) {
    int best = 0;
    double best_miss = 1e9;
    const int start = std::max(int(std::ceil(inputs.background)), int(inputs.nearest));
    for (int p = std::max(start, 2); p <= std::min(int(engine::kMaxPatternWidth), 40 * start);
         ++p) {
        const double miss = std::abs(engine::unrounded_separation(rule_for(p, inputs), 255) -
                                     (inputs.background + kTruncation));
        if (miss < best_miss) best_miss = miss, best = p;
    }
    return best;
}

}  // namespace

DepthScale choose_depth_scale(const ScaleInputs& inputs, int highest_separation) {
    DepthScale scale;
    scale.converging = inputs.converging;
    scale.background = inputs.background;
    scale.nearest = inputs.nearest;
    const bool given = inputs.pattern_width || inputs.depth_factor || inputs.pixels_per_inch;
    const bool whole = std::abs(inputs.background - std::round(inputs.background)) <= kWholePixel;
    int pattern_width = inputs.pattern_width;
    if (pattern_width == 0 && (given || whole))
        pattern_width = inputs.converging ? converging_pattern_width(inputs)
                                          : int(std::lround(inputs.background));
    if (pattern_width >= 2) {
        scale.rule = rule_for(pattern_width, inputs);
        // Separations well beyond what the rule makes mean another rule made the picture.
        const double lowest = engine::unrounded_separation(scale.rule, 255);
        scale.by_rule = given || inputs.nearest >= lowest - 1.0;
    }
    scale.table.resize(std::size_t(highest_separation + 1) * kSubPixels);
    const double span =
        inputs.converging ? inputs.nearest - inputs.background : inputs.background - inputs.nearest;
    for (std::size_t i = 0; i < scale.table.size(); ++i) {
        const double s = double(i) / kSubPixels;
        double t;
        if (scale.by_rule) {
            t = level_of(scale.rule, s + kTruncation) / engine::kTopDepthLevel;
            if (inputs.converging) t = 1.0 - t;
        } else {
            t = span > 0
                    ? (inputs.converging ? s - inputs.background : inputs.background - s) / span
                    : 0.0;
        }
        scale.table[i] = uint16_t(std::lround(std::clamp(t, 0.0, 1.0) * kDepthNear));
    }
    return scale;
}

}  // namespace reveal
