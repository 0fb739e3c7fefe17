// The source depth image: opening it, reading and checking its header, and turning each row into
// a depth line in the overlay array. The kind is told from the first bytes, never the name:
// - PNG (its signature): any colour type and bit depth, interlaced too. The depth is the grey
//   level, or the chosen channel of a colour or palette pixel; a fully transparent pixel is the
//   far plane (depth 0). Rows are read top to bottom.
// - JPEG (start-of-image marker): grey or colour, the grey level or the chosen channel.
// - BMP ("BM"): a 16-colour BMP whose palette colours stand for 16 depth levels.
// - anything else: an uncompressed Targa of Type 1, 2 or 3 whose chosen colour component (or
//   grey level) is the depth.
// A PNG or JPEG source acts in every other respect as a Targa source of Type 3 (grey) or Type 2
// (colour) stored top to bottom with the same values.
//
// Depth precision. The depth line (the overlay array) always holds depth levels 0..255: the
// picture is made from them. A 16-bit PNG sample v gives the level round(v / 257), so a 16-bit
// map of 8-bit values x 257 makes the 8-bit map's picture. The full precision is kept in the rows
// as read (read_source_rows) and is had with decode_source_row_precise: 0..65535 per pixel, where
// an 8-bit source's level d gives d x 257. Both go through the same rules (channel, transparency,
// --invert), so round(precise / 257) is always the level in the depth line.
//
// Every operation returns true on success; on failure it has shown one message box (caption
// "Source File Error", stop icon) through the host and returns false.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "engine/file_handle.h"
#include "engine/host.h"
#include "engine/image_records.h"
#include "engine/settings.h"
#include "engine/working_blocks.h"

namespace engine {

inline constexpr std::string_view kSourceErrorCaption = "Source File Error";
inline constexpr int kBmpSourceBitsPerPixel = 4;
inline constexpr int kBmpSourcePaletteEntries = 16;
inline constexpr int kMaxSourceColorMapEntries = 256;

enum class SourceFormat { Bmp, Targa, Png, Jpeg };

// The library decoder of a PNG or JPEG source, reading rows in order (source_decoder.h).
struct SourceDecoder;

// What the header reader keeps for the whole job.
struct SourceImage {
    SourceFormat format = SourceFormat::Bmp;
    int width = 0;                 // 1..kMaxImageWidth after a successful header read
    int height = 0;                // 1..kMaxImageHeight
    TARGAFILEHEADER targa_header;  // Targa sources: the header as read (the writer copies from it)
    std::array<uint8_t, kBmpSourcePaletteEntries> palette_depth{};  // BMP: depth per index
    // Targa Type 1: entry k is red, green, blue (5-bit components for 16-bit maps, else 8-bit);
    // entries past the map's length are 0.
    std::array<std::array<uint8_t, 3>, kMaxSourceColorMapEntries> color_map{};
    uint64_t file_row_bytes = 0;  // bytes of one row in the file (PNG, JPEG: as decoded)
    // PNG and JPEG: a row as decoded holds `channels` samples per pixel (1 grey, 3 RGB, 4 RGBA)
    // of `sample_bits` bits (8, or 16 in host byte order). targa_header holds the Type 3 or 2
    // header of the Targa source this one acts as (descriptor 0x20, top to bottom).
    int channels = 1;
    int sample_bits = 8;
    std::shared_ptr<SourceDecoder> decoder;
};

// True for the kinds that act as Targa sources (everything but BMP).
constexpr bool is_targa_like(SourceFormat format) { return format != SourceFormat::Bmp; }

// Depth level of a BMP palette colour by the accepted colours table, or -1 when not accepted.
int accepted_color_depth(uint8_t red, uint8_t green, uint8_t blue);

// "Unable to open source file"; opens for reading only.
bool open_source(Host& host, FileHandle& file, std::string_view path);

// Reads and checks the header from the start of the file (PNG, JPEG, BMP or Targa, by the first
// bytes) and leaves the file at the first row. A PNG or JPEG source is read without seeking, so
// it may come from a pipe. `image_line` (kImageLineBytes) is scratch for the image ID
// and colour map.
bool read_source_header(Host& host, FileHandle& file, std::span<uint8_t> image_line,
                        SourceImage& source);

// Which decoder read the source's rows, as the trace names it (trace.h).
std::string_view source_decoder_name(const SourceImage& source);

// Rows are read many at a time and turned into depth lines elsewhere. read_source_rows reads
// the next `count` rows (source.file_row_bytes each) into `rows` and returns how many were read
// whole; fewer than `count` after "Unable to read source image line". decode_source_row turns
// one row read into its depth line (`overlay`): for every style but Dual-Image, a lead-in of
// pattern_width / 2 copies of pixel 0's depth, then one entry per pixel; for Dual-Image no
// lead-in. It uses `settings.output_style`, `pattern_width` and `depth_channel`. The row and
// the depth line must be of the sizes source_row_fits checks (the depth line needs
// depth_line_entries), else it writes nothing.
int read_source_rows(Host& host, FileHandle& file, const SourceImage& source, int count,
                     std::span<uint8_t> rows);
std::size_t depth_line_entries(const SourceImage& source, const Settings& settings);
bool source_row_fits(const SourceImage& source, const Settings& settings,
                     std::span<const uint8_t> row, std::span<const int16_t> overlay);
void decode_source_row(const SourceImage& source, const Settings& settings,
                       std::span<const uint8_t> row, std::span<int16_t> overlay);

// The full-precision depth of one row read, 0..65535 per pixel, one per source pixel in file
// order and no lead-in; `depth` must hold precise_depth_entries(source) (a few more than the
// width: BMP rows give whole groups of eight pixels), else nothing is written. Uses
// `depth_channel` and `invert_depth`; round(v / 257) is the level decode_source_row gives.
std::size_t precise_depth_entries(const SourceImage& source);
void decode_source_row_precise(const SourceImage& source, const Settings& settings,
                               std::span<const uint8_t> row, std::span<uint16_t> depth);

}  // namespace engine
