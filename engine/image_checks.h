// Checks shared by the engine's image readers (source and background): what they can read.
#pragma once

#include <cstdint>

#include "engine/image_records.h"

namespace engine {

// Information header sizes the engine reads: the 40-byte header and its later extensions, whose
// first 40 bytes are the same. The palette follows the header, at offset 14 + biSize.
constexpr bool is_supported_bmp_info_header_size(uint32_t size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// File offset of the palette and of the first byte after `palette_entries` RGBQUADs.
constexpr uint64_t bmp_palette_offset(const BITMAPINFOHEADER& info) {
    return kBitmapFileHeaderSize + uint64_t(info.biSize);
}
constexpr uint64_t bmp_palette_end(const BITMAPINFOHEADER& info, uint32_t palette_entries) {
    return bmp_palette_offset(info) + uint64_t(palette_entries) * kRgbQuadSize;
}

// Pixel depths the readers take: 8 bits for Types 1 and 3; 16, 24 or 32 for Type 2.
constexpr bool is_supported_targa_pixel_depth(const TARGAFILEHEADER& header) {
    if (header.image_type == kTargaTrueColor)
        return header.pixel_depth == 16 || header.pixel_depth == 24 || header.pixel_depth == 32;
    return header.pixel_depth == 8;
}

constexpr bool is_supported_targa_color_map_entry_size(uint8_t bits) {
    return bits == 16 || bits == 24 || bits == 32;
}

}  // namespace engine
