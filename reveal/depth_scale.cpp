#include "reveal/depth_scale.h"

#include <algorithm>
#include <cmath>

#include "engine/settings.h"
#include "reveal/pair_matcher.h"

namespace reveal {
namespace {

// The engine truncates separations to whole pixels, or to 1/N pixel when it oversamples N times
// (N up to 8): a background this close to such a step is taken for one the engine made.
constexpr double kStepTolerance = 0.04;
constexpr int kFinestStep = 8;

bool on_engine_step(double separation) {
    const double steps = separation * kFinestStep;
    return std::abs(steps - std::round(steps)) <= kStepTolerance * kFinestStep;
}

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
                                     (inputs.background + 0.5));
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
    int pattern_width = inputs.pattern_width;
    // The far plane's separation lies just below the pattern width: a whole pixel below it, or
    // 1/N pixel when oversampled N times.
    if (pattern_width == 0 && (given || on_engine_step(inputs.background)))
        pattern_width = inputs.converging
                            ? converging_pattern_width(inputs)
                            : int(std::floor(inputs.background + 1.0 / kFinestStep)) + 1;
    // A separation s stands for those from s to the next step: the middle of that.
    const double truncation =
        inputs.converging ? 0.5 : std::clamp((pattern_width - inputs.background) / 2, 0.0, 0.5);
    if (pattern_width >= 2) {
        scale.rule = rule_for(pattern_width, inputs);
        // Separations well beyond what the rule makes mean another rule made the picture.
        const double lowest = engine::unrounded_separation(scale.rule, 255);
        scale.by_rule = given || inputs.nearest >= 0.9 * lowest - 1.0;
    }
    scale.table.resize(std::size_t(highest_separation + 1) * kSubPixels);
    const double span =
        inputs.converging ? inputs.nearest - inputs.background : inputs.background - inputs.nearest;
    for (std::size_t i = 0; i < scale.table.size(); ++i) {
        const double s = double(i) / kSubPixels;
        double t;
        if (scale.by_rule) {
            t = level_of(scale.rule, s + truncation) / engine::kTopDepthLevel;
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
