// Writing a depth map: a 16-bit greyscale PNG, or an 8-bit greyscale Targa (Type 3) for
// programs that read only Targa and BMP sources.
#pragma once

#include <string>

#include "depthmap/depth_image.h"

namespace depthmap {

enum class DepthFileKind { Png16, Targa8 };

// False with `error` set when the file cannot be written whole.
bool save_depth_image(const std::string& path, const DepthImage& image, DepthFileKind kind,
                      std::string& error);

// The 8-bit level of a 16-bit depth: round(value / 257).
constexpr uint8_t depth_to_8_bits(uint16_t value) { return uint8_t((value + 128) / 257); }

}  // namespace depthmap
