// The repeat of a stereogram: the distance at which its rows repeat most, which is the
// separation of the far plane (the background), found by autocorrelation along sampled rows.
#pragma once

#include <optional>

#include "reveal/grey_picture.h"

namespace reveal {

inline constexpr int kMinRepeat = 4;
inline constexpr int kMaxRepeat = 3100;  // a little above the largest pattern width
inline constexpr int kSampledRows = 32;

struct Repeat {
    int pixels = 0;
    // The mean difference of two pixels that do not repeat each other: what a window of
    // unrelated dots costs per pixel.
    double unrelated_difference = 0;
};

// The repeat between `low` and `high` pixels (clamped to what the picture's width allows), the
// smallest of several equally good ones; nothing when the rows do not repeat.
std::optional<Repeat> find_repeat(const GreyPicture& picture, int low = kMinRepeat,
                                  int high = kMaxRepeat);

// With the pattern width the stereogram was made with: the far plane's separation lies a
// little below it.
std::optional<Repeat> find_repeat_near(const GreyPicture& picture, int pattern_width);

}  // namespace reveal
