// quantix: turns a Targa image of Type 1 (colour-mapped), 2 (24-bit true colour) or 3 (greyscale)
// into a 256- or 16-colour BMP. The 16-colour form is a depth source for tervix: palette index i
// holds the colour that tervix reads as depth level 16 × i, and each pixel gets the top four
// bits of its value. One line is read, converted and written at a time.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace converters {

inline constexpr int kQuantixColors16 = 16;
inline constexpr int kQuantixColors256 = 256;
inline constexpr int kQuantixDefaultColors = kQuantixColors256;
inline constexpr int kTargaMapEntries = 256;  // what an 8-bit pixel can index

// The input's colours by pixel value: the colour map of a Type 1 image, a grey ramp otherwise.
struct InputPalette {
    std::array<uint8_t, kTargaMapEntries> blue{};
    std::array<uint8_t, kTargaMapEntries> green{};
    std::array<uint8_t, kTargaMapEntries> red{};
};

// The optional bmp_type argument: its leading decimal number, the default when it has none;
// 0 (refused by the caller) when the number does not fit an int.
int parse_bmp_type(const char* text);

InputPalette grey_ramp_palette();

// Stores one 24-bit colour map entry (blue, green, red) at `index`; an index past the last an
// 8-bit pixel can reach is dropped.
void place_map_entry(InputPalette& palette, long index, std::span<const uint8_t, 3> entry);

// Converts one Targa line of `width` pixels into the start of a BMP row; the bytes after the
// pixels (the row's padding) are left as they are.
void convert_targa_line(std::span<const uint8_t> line, int image_type, const InputPalette& palette,
                        int colors, std::span<uint8_t> row);

// The whole program; returns the exit status.
int run_quantix(int argc, char** argv);

}  // namespace converters
