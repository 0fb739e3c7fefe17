// Showing the hidden depth of a stereogram: a grey picture of the same size, near bright, and
// the shifted-difference view.
#pragma once

#include <string>

#include "reveal/grey_picture.h"
#include "reveal/pattern_width.h"

namespace reveal {

inline constexpr int kMedianRadius = 2;  // 5 x 5 median

struct RevealOptions {
    int pattern_width =
        0;  // the pattern width the stereogram was made with; 0: found from the picture
    unsigned threads = 0;  // 0: one per processor
};

struct RevealResult {
    int repeat = 0;   // separation of the far plane (the background), in pixels
    int nearest = 0;  // the separation shown brightest
};

// The repeat to use: found near the given pattern width, or anywhere when none is given. False
// with `error` set when the picture does not repeat.
bool choose_repeat(const GreyPicture& stereogram, int pattern_width, Repeat& repeat,
                   std::string& error);

// The depth: every pixel's separation by window matching, median-filtered, placed between the
// matched points half a repeat left of the right one (where the engine takes a link's depth from),
// then drawn from black (the far plane's separation or more) to white (the
// nearest separation found in the picture). Columns where the far plane's pair does not fit
// (half a repeat and a window at either side) carry no depth and stay black.
bool reveal_depth(const GreyPicture& stereogram, const RevealOptions& options, GreyPicture& depth,
                  RevealResult& result, std::string& error);

// |pixel - the pixel one repeat to its left|: the background turns black and the hidden shapes
// stand out as noise. The first repeat of every row has no partner and stays black.
bool difference_view(const GreyPicture& stereogram, const RevealOptions& options, GreyPicture& view,
                     RevealResult& result, std::string& error);

}  // namespace reveal
