// The destination stereogram: creating the file, writing its header and palette, and making
// the file row of each finished output line. The destination is a BMP when the destination-is-Targa flag is 0,
// else a Targa file with the image ID "Created by TERVIX"; it has the source's width, height and
// row order. For Dual-Image Stereogram the header follows the background image.
//
// Every operation returns true on success; on failure (a write that fails or is short, as on a
// full disk) it has shown one message box (caption "Destination File Error", stop icon) through
// the host and returns false.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/atomic_destination.h"
#include "engine/background_reader.h"
#include "engine/color_arrays.h"
#include "engine/file_handle.h"
#include "engine/host.h"
#include "engine/settings.h"
#include "engine/source_reader.h"

namespace engine {

inline constexpr std::string_view kDestinationErrorCaption = "Destination File Error";
inline constexpr std::string_view kTargaImageId = "Created by TERVIX";
inline constexpr std::string_view kOversampleNeedsTrueColorMessage =
    "An oversampled stereogram is a true-colour picture: the destination must be a Targa (.tga) "
    "or PNG file, not a BMP file";

// "Unable to open destination file". Opens the file the picture is written to: an existing
// destination is replaced only when `destination` is committed (see atomic_destination.h).
bool create_destination(Host& host, AtomicDestination& destination, std::string_view path);

// Headers for Black & White, Random Color and Custom Color RDS. Start at offset 0. The palette
// or colour map is assembled in `image_line` (kImageLineBytes); the low byte of each colour
// array entry is written.
bool write_bmp_header(Host& host, FileHandle& file, const Settings& settings,
                      const SourceImage& source, const ColorArrays& colors,
                      std::span<uint8_t> image_line);
bool write_targa_header(Host& host, FileHandle& file, const Settings& settings,
                        const SourceImage& source, const ColorArrays& colors,
                        std::span<uint8_t> image_line);

// The colour (0xRRGGBB) of palette index `index` in a Targa destination of these settings.
uint32_t targa_palette_color(const Settings& settings, const ColorArrays& colors, int index);

// Whether an oversampled picture is grey: Black & White RDS, and the Dual-Image Stereogram of a
// grey (Type 3) background; all others are in colour.
bool true_color_rows_are_grey(const Settings& settings, const BackgroundImage* background);

// Header of an oversampled picture (oversample above 1): a Targa of Type 3 (8-bit grey) or of
// Type 2 (24-bit blue, green, red), without a colour map; the source's size and row order.
bool write_true_color_targa_header(Host& host, FileHandle& file, const SourceImage& source,
                                   bool grey);

// The file rows of the lines: the bytes of one row in the destination, and the row of a line
// array (`source.width` palette indices) in `row` (that many bytes, the padding zeroed). Rows
// are made on any thread and written many at a time. `background` is used (and must be
// non-null) only for the Dual-Image Stereogram.
std::size_t destination_row_bytes(const Settings& settings, const SourceImage& source,
                                  const BackgroundImage* background = nullptr);
void pack_destination_row(const Settings& settings, const SourceImage& source,
                          std::span<const int16_t> line, std::span<uint8_t> row);
// The line writer's message, for rows that could not be written whole.
void show_destination_line_error(Host& host);

// Dual-Image Stereogram headers. BMP: 4 bits per pixel when the background has 4, else 8, with
// the background's palette. Targa: the background's colour map type, image type and colour map
// (24-bit entries), 8-bit pixels for Types 1 and 3 and 24-bit for Type 2; the source's origin,
// width and height; the source's descriptor when it is a Targa file, else 0.
bool write_dual_bmp_header(Host& host, FileHandle& file, const SourceImage& source,
                           const BackgroundImage& background, std::span<uint8_t> image_line);
bool write_dual_targa_header(Host& host, FileHandle& file, const SourceImage& source,
                             const BackgroundImage& background, std::span<uint8_t> image_line);

// Dual-Image Stereogram: true when a destination of this type (Targa or BMP) can follow the
// background; else the message says it must be of the background's type.
bool dual_destination_matches_background(Host& host, bool destination_is_targa,
                                         const BackgroundImage& background);

// Dual-Image row of a BMP or Targa destination: `columns` holds, per output pixel, the
// background column (0..width - 1 of the background) whose pixel it shows; the pixels come from
// `background_row`, the line's row as read_background_row gives it. A column outside the
// background shows column 0.
void pack_dual_row(bool destination_is_targa, const BackgroundImage& background,
                   std::span<const uint32_t> background_row, std::span<const int16_t> columns,
                   std::span<uint8_t> row);

// The header that the style and the destination-is-Targa flag call for. `background` is used
// (and must be non-null) only for Dual-Image Stereogram.
bool write_destination_header(Host& host, FileHandle& file, const Settings& settings,
                              const SourceImage& source, const ColorArrays& colors,
                              const BackgroundImage* background, std::span<uint8_t> image_line);

}  // namespace engine
