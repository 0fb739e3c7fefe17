// A finished frame as a picture, upright: the destination file the job made for it (a BMP or
// Targa file of this program's own making) read back into pixels, for animations that are not
// made of picture files.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace animation {

inline constexpr int kMaxPaletteColors = 256;

using Rgb = std::array<uint8_t, 3>;

struct FramePicture {
    int width = 0;
    int height = 0;
    std::vector<Rgb> palette;     // empty for a picture of true colours
    std::vector<uint8_t> pixels;  // rows from the top, left to right: a palette index per pixel,
                                  // or red, green, blue per pixel when there is no palette
};

// Reads a BMP (1, 4 or 8 bits per pixel) or an uncompressed Targa (Type 1 with 8-bit indices,
// Type 2 with 24- or 32-bit pixels, Type 3 with 8-bit grey) held in `file`. False when the bytes
// are not such a picture or are cut short.
bool decode_frame_picture(std::span<const uint8_t> file, FramePicture& picture);

// Red, green, blue per pixel, rows from the top (3 × width × height bytes).
void picture_rgb(const FramePicture& picture, std::span<uint8_t> rgb);

}  // namespace animation
