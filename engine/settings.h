// The generation settings: the one record that the front end (or tervix-batch) fills and the
// engine reads. All numbers are 16-bit signed, as the engine's arithmetic expects.
#pragma once

#include <cstdint>

namespace engine {

// Output styles, one bit each.
enum OutputStyle : int16_t {
    kBlackWhite = 1,
    kRandomColor = 2,
    kCustomColor = 4,
    kDualImage = 8,
};

// Depth channel of a Targa source.
enum DepthChannel : int16_t { kChannelRed = 0, kChannelGreen = 1, kChannelBlue = 2 };

// Ranges the front end guarantees before it starts a job.
inline constexpr int16_t kMinPatternWidth = 10, kMaxPatternWidth = 3000;
inline constexpr int16_t kMinDensity = 1, kMaxDensity = 99;
inline constexpr int16_t kMinDepthFactor = 1, kMaxDepthFactor = 100;
inline constexpr int16_t kMinPixelsPerInch = 10, kMaxPixelsPerInch = 4000;
inline constexpr int16_t kMaxOversample = 8;

struct Settings {
    int16_t output_style = kBlackWhite;
    int16_t pattern_width = 60;
    int16_t pixel_density = 50;
    int16_t depth_factor = 50;
    int16_t pixels_per_inch = 80;
    int16_t depth_channel = kChannelRed;
    int16_t guide_dots = 0;
    int16_t converging = 0;
    int16_t maximize_depth = 0;
    int16_t filter = 0;
    int16_t destination_is_targa = 0;
    // Options added to the main window's record later; each at 0 leaves the picture as it was
    // without it.
    int16_t destination_is_png = 0;       // the destination's name ends in .png, or it is "-"
    int16_t invert_depth = 0;             // near and far swapped as the source is read
    int16_t random_background_color = 0;  // index 0-15 into the named colour table
    int16_t random_background_flag = 0;
    // Sub-pixels per output pixel, 1..kMaxOversample: above 1 every line is linked and
    // coloured that many times as wide, from the depth at full precision, and each output
    // pixel is the mean colour of its sub-pixels (a true-colour or grey picture).
    int16_t oversample = 1;
    // 1: a point that one eye cannot see links no pixels, and every link is centred on its
    // point (symmetric linking).
    int16_t hidden_surfaces = 0;
};

}  // namespace engine
