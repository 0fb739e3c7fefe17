// Depth-encoded true-colour pixels, as a ray tracer writes them: two bytes per pixel form a signed
// fixed-point depth with 8 fraction bits, (high - 128) + low / 256. High and low both 255 means
// the ray hit nothing. The depth image converter scales these depths to grey levels, the smallest
// depth to 255 and the largest to 0.
#pragma once

#include <cstdint>

namespace converters {

inline constexpr uint8_t kNoDepthByte = 255;
inline constexpr int kDepthBias = 128;
inline constexpr float kDepthFractionScale = 256.0f;
inline constexpr int kMaxGreyLevel = 255;

struct DepthBytes {
    uint8_t high = 0;
    uint8_t low = 0;
};

// A 16-bit pixel is a little-endian number (high byte second); a 24-bit pixel (blue, green,
// red) keeps the depth in red (high) and green (low), and blue must be 0.
DepthBytes depth_bytes(const uint8_t* pixel, int bytes_per_pixel);

inline bool carries_depth(DepthBytes bytes) {
    return bytes.high != kNoDepthByte || bytes.low != kNoDepthByte;
}

// Exact in a float: at most 16 significant bits.
inline float depth_value(DepthBytes bytes) {
    return float(int(bytes.high) - kDepthBias) + float(bytes.low) / kDepthFractionScale;
}

// The smallest and the largest depth seen in the first pass.
struct DepthRange {
    float smallest = 0.0f;  // printed as the furthest value
    float largest = 0.0f;   // printed as the closest value
    bool seen = false;
};

void include_depth(DepthRange& range, float depth);

// False when the image holds no depth or a single one: nothing to scale.
inline bool has_extent(const DepthRange& range) { return range.smallest != range.largest; }

// 255 - ((d - smallest) * 255) / (largest - smallest) in double, truncated toward zero and
// limited to 0..255; a pixel without depth is 0.
uint8_t grey_level(DepthBytes bytes, const DepthRange& range);

}  // namespace converters
