// The image data of a PNG file held in memory, for the parallel decoder of PNG sources.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/png_segment_inflate.h"

namespace engine {

// Finds the data of the IDAT chunks, which make up `stream` (the zlib stream). False, and the caller
// leaves the file to the library decoder, unless the file is plainly sound: every chunk whole
// with a correct CRC, the IDAT chunks one after another, and only IEND after them, ending
// the file.
bool gather_png_image_data(std::span<const uint8_t> file, PieceStream& stream);

}  // namespace engine
