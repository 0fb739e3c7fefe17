// pixport: turns an uncompressed 16- or 256-colour BMP into a colour-mapped Targa image with a
// 256-entry, 24-bit colour map. A 256-colour BMP keeps its indices and palette. A 16-colour BMP
// is a depth drawing: each palette colour becomes the depth level tervix gives it, and the
// output holds those levels over a grey ramp. One row is read, converted and written at a time.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "engine/image_records.h"

namespace converters {

inline constexpr int kPixportColors16 = 16;
inline constexpr int kPixportColors256 = 256;
inline constexpr uint32_t kMaxTargaSide = 0xFFFF;  // widest and highest a Targa header holds
inline constexpr uint16_t kPixportMapEntries = 256;
inline constexpr uint8_t kPixportMapEntryBits = 24;

using DepthTable = std::array<uint8_t, kPixportColors16>;

// Depth level of each palette entry of a 16-colour drawing; a colour tervix does not accept
// gives 0.
DepthTable depth_table(std::span<const engine::RGBQUAD, kPixportColors16> palette);

// Converts one BMP row of `width` pixels at 4 or 8 bits into `width` Targa pixels: 4-bit
// indices through the depth table (the left pixel in the high four bits), 8-bit indices as they
// are.
void convert_bmp_row(std::span<const uint8_t> row, int bits_per_pixel, const DepthTable& depths,
                     std::span<uint8_t> pixels);

// The whole program; returns the exit status.
int run_pixport(int argc, char** argv);

}  // namespace converters
