// Per-pixel separations of a stereogram, found by window matching: for every pixel, the
// distance d between two points that look alike and lie on either side of it. The engine takes
// the depth of the link between pixel x - d and pixel x from half a pattern width left of x, so
// the pair of a pixel is placed with its right point `anchor` pixels to the right of the pixel
// (the left point d - anchor to its left), or with the pixel on the left point when d < anchor.
#pragma once

#include <cstdint>
#include <vector>

#include "reveal/grey_picture.h"

namespace reveal {

inline constexpr int kWindowRadius = 3;  // the windows compared are 7 x 7 pixels
inline constexpr uint16_t kNoSeparation = 0;

struct SeparationRange {
    int low = 0;   // at least 1
    int high = 0;  // at most width - 1
};

// The separations the matcher tries for a stereogram whose far plane repeats every `repeat`
// pixels: nearer planes have smaller separations, down to a fifth of it, and a little room is
// left for planes behind the far one.
SeparationRange separation_range(int repeat, int width);

// One separation per pixel (rows top to bottom); kNoSeparation where no pair in the range fits
// inside the picture with its whole window, or where the best window still differs by more than
// `max_difference` per pixel on average (dots that repeat nothing, where a surface steps back).
// The smallest of equally good separations wins, so a multiple of the true one never does.
// `threads` 0: one per processor.
std::vector<uint16_t> match_separations(const GreyPicture& picture, SeparationRange range,
                                        int anchor, double max_difference, unsigned threads = 0);

// How far right of a pixel the right point of its pair with separation d lies.
constexpr int right_point_offset(int d, int anchor) { return d < anchor ? d : anchor; }

// Median of every pixel's (2 * radius + 1)^2 neighbourhood, leaving out kNoSeparation;
// pixels without a separation keep none.
std::vector<uint16_t> median_filter(const std::vector<uint16_t>& separations, int width, int height,
                                    int radius, unsigned threads = 0);

}  // namespace reveal
