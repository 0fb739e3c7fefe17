// Pieces shared by the writers of the destination's header and lines.
#pragma once

#include "engine/destination_writer.h"

namespace engine {

inline constexpr std::string_view kLineWriteMessage = "Unable to write destination image line";

void show_destination_error(Host& host, std::string_view text);

// Entries of a Targa destination's colour map: 2, 16 (the fixed Random Color map) or 256.
int targa_map_entries(int16_t style);
// Bits per pixel of a PNG destination's palette rows: 1 for Black & White, 4 for Random Color
// (its dots take the first 16 colours only), else 8.
int png_palette_bits(int16_t style);

// Writes BITMAPFILEHEADER, BITMAPINFOHEADER (width and height of the source) and the palette.
bool write_bmp_headers(Host& host, FileHandle& file, const SourceImage& source, int bits_per_pixel,
                       std::span<const uint8_t> palette);
// Writes `header` with the image ID, the source's size, origin and descriptor, then the map.
bool write_targa_headers(Host& host, FileHandle& file, const SourceImage& source,
                         TARGAFILEHEADER header, std::span<const uint8_t> color_map);
// Bytes of a Dual-Image row `width` pixels wide (whole pixels, not oversampled).
std::size_t dual_row_bytes(const Settings& settings, const BackgroundImage& background,
                           uint32_t width);

}  // namespace engine
