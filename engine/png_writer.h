// Writing PNG files. One encoder serves the stereogram job, which streams its rows through it,
// and every program that writes a whole picture (picture.h).
//
// The image data is compressed in strips of rows that do not depend on each other: each strip is
// a deflate stream of its own ended by a full flush (the last by the end of the stream), so the
// strips can be compressed at the same time on several threads and joined, with their checksums
// combined, into the one zlib stream the format holds. Rows are filtered with Sub (grey and RGB,
// where neighbouring samples are alike) or not at all (palette indices), and compressed at the
// fastest level: a stereogram repeats itself every pattern width, which the string matching of
// even that level finds.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/file_handle.h"

namespace engine {

inline constexpr uint32_t kMaxPngDimension = 0x7FFFFFFF;

enum class PngColor : uint8_t { Grey = 0, Rgb = 2, Palette = 3 };

using RgbColor = std::array<uint8_t, 3>;  // red, green, blue

struct PngFormat {
    uint32_t width = 0;   // 1..kMaxPngDimension
    uint32_t height = 0;  // 1..kMaxPngDimension
    PngColor color = PngColor::Grey;
    // Grey: 1, 8 or 16; Rgb: 8; Palette: 1, 4 or 8.
    int bit_depth = 8;
    std::vector<RgbColor> palette;  // Palette: 1..256 colours; every index used must have one
};

// Whether the writer makes this format (sizes, colour type, bit depth, palette length).
bool png_format_is_valid(const PngFormat& format);

// Bytes of one row as given to add_png_rows: the samples packed as the format stores them and no
// filter byte. Below 8 bits the leftmost pixel takes the top bits of a byte; 16 bits: big-endian.
std::size_t png_row_bytes(const PngFormat& format);

// The order in which rows are given: the picture's top row first, or its bottom row first (as
// bottom-to-top files hold them). Bottom-up rows are compressed as they come, but nothing can be
// written before the top row has come.
enum class PngRowOrder { TopToBottom, BottomToTop };

struct PngEncoder;
struct PngEncoderDeleter {
    void operator()(PngEncoder* encoder) const;
};
using PngEncoderPtr = std::unique_ptr<PngEncoder, PngEncoderDeleter>;

// Writes the signature, the header and the palette to `file` at its current position and returns
// the encoder; null with `problem` set on a bad format, a failed write or a lack of memory.
// `threads` (at least 1) compress strips at the same time. `file` must outlive the encoder.
PngEncoderPtr start_png(FileHandle& file, const PngFormat& format, PngRowOrder order,
                        unsigned threads, std::string& problem);

// Takes whole rows (png_row_bytes each, any number of them) in the encoder's order. False after
// a failed write or a lack of memory, and for every call after that.
bool add_png_rows(PngEncoder& encoder, std::span<const uint8_t> rows);

// Writes the rest of the image data and the end chunk. False when rows are missing or a write
// failed.
bool finish_png(PngEncoder& encoder);

}  // namespace engine
