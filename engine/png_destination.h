// The PNG destination of a stereogram. It shows exactly the picture, pixel for pixel and upright,
// that the destination of the source's own kind would show: a BMP source's BMP destination; a
// Targa source's Targa destination; for a PNG or JPEG source the Targa destination of the
// top-to-bottom Targa source it acts as. For the Dual-Image Stereogram the background's kind
// takes the source's place. So the palette, the colour set-up and the row order are those of
// that destination; its rows are turned upright (and a right-to-left Targa row mirrored).
//
// Palette pictures are written as palette PNGs (Black & White at 1 bit per pixel; Random Color,
// whose dots take only the first 16 colours, as those 16 at 4 bits), a grey Targa background as
// grey and a true-colour one as RGB.
#pragma once

#include <cstdint>
#include <span>

#include "engine/background_reader.h"
#include "engine/color_arrays.h"
#include "engine/file_handle.h"
#include "engine/host.h"
#include "engine/png_writer.h"
#include "engine/settings.h"
#include "engine/source_reader.h"

namespace engine {

struct PngDestination {
    PngEncoderPtr encoder;
    PngFormat format;
    bool mirror = false;  // rows are right to left in the destination it stands for
    bool dual = false;
    bool four_bit_indices = false;  // a 16-colour BMP background: indices are 4-bit
};

// Whether the destination of the source's own kind (for the Dual-Image Stereogram, the
// background's) is a Targa file; `background` only for the Dual-Image Stereogram.
bool own_destination_is_targa(const Settings& settings, const SourceImage& source,
                              const BackgroundImage* background);

// The settings the picture is made with: those of the destination it stands for.
Settings png_picture_settings(const Settings& settings, const SourceImage& source,
                              const BackgroundImage* background);

// Writes the signature, header and palette. "Unable to write destination PNG header" on failure
// (caption "Destination File Error").
bool write_png_destination_header(Host& host, FileHandle& file, const Settings& settings,
                                  const SourceImage& source, const ColorArrays& colors,
                                  const BackgroundImage* background, unsigned threads,
                                  PngDestination& destination);

// The row of a random-dot line (palette indices, `width` entries), or of a Dual-Image line
// (background columns; the pixels come from `background_row`, the line's background row as
// read_background_row gives it).
void pack_png_destination_row(const PngDestination& destination, std::span<const int16_t> line,
                              std::span<uint8_t> row);
void pack_png_dual_row(const PngDestination& destination, std::span<const uint32_t> background_row,
                       std::span<const int16_t> columns, std::span<uint8_t> row);

// Takes whole rows in file order; returns the bytes taken (all, or none after a failure).
std::size_t add_png_destination_rows(PngDestination& destination, std::span<const uint8_t> rows);

// Writes the rest: false when that failed (the caller shows the line message).
bool finish_png_destination(PngDestination& destination);

}  // namespace engine
