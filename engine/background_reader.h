// The background image of a Dual-Image Stereogram: its pixels are the stereogram's dots. Read
// from an uncompressed BMP (1, 4 or 8 bits per pixel), an uncompressed Targa of Type 1 (colour
// map entries of 16/24/32 bits), 2 (16/24/32-bit pixels) or 3, a PNG of any colour type and bit
// depth (interlaced too) or a JPEG (grey or colour); the kind is told from the first bytes, as
// for sources. Its width is the pattern width. A BMP or Targa picture is never held whole: one
// row is read per output line. A PNG or JPEG picture is decoded whole and acts as the Targa
// background stored top to bottom with the same values: Type 1 for a palette PNG (its palette
// the colour map), Type 3 for a grey one, Type 2 for every other; 16-bit samples v become
// round(v / 257), grey samples of fewer bits are scaled to 0..255, alpha is left out.
//
// Every operation returns true on success; on failure it has shown one message box (caption
// "Background File Error", stop icon) through the host and returns false.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/file_handle.h"
#include "engine/host.h"
#include "engine/image_records.h"

namespace engine {

inline constexpr std::string_view kBackgroundErrorCaption = "Background File Error";
inline constexpr int kMinBackgroundWidth = 10;
inline constexpr int kMaxBackgroundWidth = 3000;
inline constexpr int kMaxBackgroundPaletteEntries = 256;

enum class BackgroundFormat { Bmp, Targa };

struct BackgroundImage {
    BackgroundFormat format = BackgroundFormat::Bmp;
    int width = 0;                 // kMinBackgroundWidth..kMaxBackgroundWidth
    int height = 0;                // at least 1
    int bits_per_pixel = 0;        // BMP: 1, 4 or 8; Targa: the pixel depth 8, 16, 24 or 32
    TARGAFILEHEADER targa_header;  // Targa: the header as read
    // BMP palette, or Targa Type 1 colour map widened to 8-bit components; `palette_entries`
    // of them are the file's, the rest are black.
    int palette_entries = 0;
    std::array<RGBQUAD, kMaxBackgroundPaletteEntries> palette{};
    uint64_t first_row_offset = 0;  // file offset of row 0 in file order
    uint64_t file_row_bytes = 0;
    // A PNG or JPEG picture as decoded: rows top to bottom of file_row_bytes, one byte per pixel
    // (palette index, grey level) or three (red, green, blue). Null for BMP and Targa files.
    std::shared_ptr<uint8_t[]> pixels;
};

// "Unable to open background file"; opens for reading only.
bool open_background(Host& host, FileHandle& file, std::string_view path);

// Reads and checks the header, palette or colour map; checks that the file holds every row.
// `image_line` (kImageLineBytes) is scratch.
bool read_background_header(Host& host, FileHandle& file, std::span<uint8_t> image_line,
                            BackgroundImage& background);

// Reads row (line_index mod height), counted in file order, with one read, into `row` (width
// entries), one value per column: the palette index (BMP, Targa Type 1), the grey level (Type 3)
// or 0xRRGGBB with 8-bit components (Type 2; 16-bit pixels widened). `image_line` is scratch
// (file_row_bytes). "Unable to read background image line" on failure. Rows are read at their
// offsets, so several threads may read at once with scratch and rows of their own.
bool read_background_row(Host& host, FileHandle& file, int line_index,
                         std::span<uint8_t> image_line, const BackgroundImage& background,
                         std::span<uint32_t> row);

}  // namespace engine
