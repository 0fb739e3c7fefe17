// The image records read from the input and written to the output of a conversion; a short
// read or a failed write has been reported with the record's name when these return false.
#pragma once

#include <span>

#include "converters/converter_files.h"
#include "engine/image_records.h"

namespace converters {

bool read_targa_header(ConversionFiles& files, engine::TARGAFILEHEADER& header);
bool write_targa_header(ConversionFiles& files, const engine::TARGAFILEHEADER& header);

bool read_bitmap_file_header(ConversionFiles& files, engine::BITMAPFILEHEADER& header);
bool read_bitmap_info_header(ConversionFiles& files, engine::BITMAPINFOHEADER& header);
// Reads palette.size() entries.
bool read_bmp_palette(ConversionFiles& files, std::span<engine::RGBQUAD> palette);

// Both BMP headers followed by the palette.
bool write_bmp_start(ConversionFiles& files, const engine::BITMAPFILEHEADER& file_header,
                     const engine::BITMAPINFOHEADER& info_header,
                     std::span<const engine::RGBQUAD> palette);

}  // namespace converters
