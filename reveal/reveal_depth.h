// Showing the hidden depth of a stereogram: a 16-bit depth map of the same size, near bright,
// and the shifted-difference view.
//
// The depth comes in four steps: a survey of the separations on a sparse grid (which also tells
// a picture with no stereogram from one with), semi-global matching within the surveyed range,
// the filling of pixels whose pair is hidden at depth edges from their farther neighbour, and
// the scale from separation to depth. Only the strips at the two sides that hold no whole pair
// stay empty (the far plane).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reveal/grey_picture.h"

namespace reveal {

enum class Viewing { Found, Diverging, Converging };

struct RevealOptions {
    int pattern_width = 0;    // the pattern width the stereogram was made with; 0: unknown
    int depth_factor = 0;     // 0: unknown
    int pixels_per_inch = 0;  // 0: unknown
    Viewing viewing = Viewing::Found;
    unsigned threads = 0;  // 0: one per processor
};

struct RevealResult {
    double background = 0;  // separation of the background, in pixels
    double nearest = 0;     // separation of the nearest points shown
    bool converging = false;
    bool by_rule = false;      // depth through the engine's separation rule
    double matched_share = 0;  // of the pixels that have room for a pair
};

// A depth map: one value per pixel, 0 the far plane and 65535 the nearest point.
struct DepthMap {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> values;
};

// False with `error` set when the picture holds no stereogram (nothing repeats, or too few of
// its pixels find a partner) or shows no depth (one flat plane).
bool reveal_depth(const GreyPicture& stereogram, const RevealOptions& options, DepthMap& depth,
                  RevealResult& result, std::string& error);

// |pixel - the pixel one background separation to its left|: the background turns black and the
// hidden shapes stand out as noise. The first separation of every row has no partner and stays
// black.
bool difference_view(const GreyPicture& stereogram, const RevealOptions& options, GreyPicture& view,
                     RevealResult& result, std::string& error);

}  // namespace reveal
