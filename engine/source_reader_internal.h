// Pieces shared by the BMP and Targa halves of the source reader.
#pragma once

#include <array>
#include <cstdio>
#include <string>

#include "engine/source_reader.h"

namespace engine {

inline constexpr std::string_view kNoPixelsMessage =
    "Source image has no pixels (width or height 0)";
inline constexpr std::string_view kLineReadMessage = "Unable to read source image line";

void show_source_error(Host& host, std::string_view text);
// Number of lead-in entries before pixel 0: pattern width / 2, none for Dual-Image.
int source_lead_in(const Settings& settings);
// The size message, filled with the width and height limits.
std::string format_too_large(const char* text);

bool read_bmp_source_header(Host& host, FileHandle& file,
                            std::span<const uint8_t, kBitmapFileHeaderSize> file_header_bytes,
                            SourceImage& source);
void decode_bmp_source_row(const SourceImage& source, const Settings& settings,
                           std::span<const uint8_t> row, std::span<int16_t> overlay);
void decode_targa_source_row(const SourceImage& source, const Settings& settings,
                             std::span<const uint8_t> row, std::span<int16_t> overlay);
bool read_targa_source_header(Host& host, FileHandle& file, std::span<uint8_t> image_line,
                              SourceImage& source);
// PNG and JPEG rows as decoded.
void decode_decoded_source_row(const SourceImage& source, const Settings& settings,
                               std::span<const uint8_t> row, std::span<int16_t> overlay);
void decode_decoded_source_row_precise(const SourceImage& source, const Settings& settings,
                                       std::span<const uint8_t> row, std::span<uint16_t> depth);
// Fills the lead-in with pixel 0's depth; without a lead-in, gives the two positions past the
// row (which the depth filter reads) the last pixel's depth rather than an earlier line's.
void finish_depth_line(const SourceImage& source, int lead_in, std::span<int16_t> overlay);

}  // namespace engine
