// Pieces shared by the writers of the destination's header and lines.
#pragma once

#include <array>

#include "engine/destination_writer.h"

namespace engine {

inline constexpr std::string_view kLineWriteMessage = "Unable to write destination image line";

void show_destination_error(Host& host, std::string_view text);

// The fixed colour map of a Random Color Targa destination. Entry i (blue, green, red): bit 0
// red, bit 1 green, bit 2 blue; 255 below 8, else 128.
inline constexpr int kRandomColorTargaEntries = 16;
constexpr std::array<uint8_t, 3> random_color_targa_entry(int i) {
    const uint8_t full = i < 8 ? 255 : 128;
    return {uint8_t((i & 4) ? full : 0), uint8_t((i & 2) ? full : 0), uint8_t((i & 1) ? full : 0)};
}

// Writes BITMAPFILEHEADER, BITMAPINFOHEADER (width and height of the source) and the palette.
bool write_bmp_headers(Host& host, FileHandle& file, const SourceImage& source,
                       int bits_per_pixel, std::span<const uint8_t> palette);
// Writes `header` with the image ID, the source's size, origin and descriptor, then the map.
bool write_targa_headers(Host& host, FileHandle& file, const SourceImage& source,
                         TARGAFILEHEADER header, std::span<const uint8_t> color_map);
// Writes the first `row_bytes` of `image_line` as the next row.
bool write_row(Host& host, FileHandle& file, std::span<const uint8_t> row);

}  // namespace engine
