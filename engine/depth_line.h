// Operations on the depth line before a stereogram line is generated from it. Both work on the
// first `count` positions (image width + pattern width): the lead-in and the source pixels.
#pragma once

#include <cstdint>
#include <span>

namespace engine {

// Depth at full precision: 0 the far plane, 65535 the nearest; depth level v is v * 257.
inline constexpr int kFullDepthTop = 65535;
inline constexpr int kFullDepthPerLevel = 257;

// Each position becomes the truncated mean of itself and the next two positions as they were
// before the pass (the pass runs forward in place); the last positions repeat the last value.
void filter_depth_line(std::span<int16_t> depth, int count);
void filter_depth_line(std::span<uint16_t> depth, int count);

// 255 - depth at every position, for cross-eyed viewing.
void invert_depth_line(std::span<int16_t> depth, int count);
// kFullDepthTop - depth, for depth at full precision.
void invert_depth_line(std::span<uint16_t> depth, int count);

// The depth line of levels 0-255 at full precision.
void widen_depth_line(std::span<const int16_t> levels, std::span<uint16_t> depth, int count);

}  // namespace engine
