/*
 * In-place passes over a depth line at level precision (int16_t) or full precision (uint16_t).
 * Each pass first clamps count to the span, so a larger count touches nothing past it and a count
 * of 0 does nothing.
 */
#include "engine/depth_line.h"

#include <algorithm>

namespace engine {

namespace {

template <class Depth>
void filter_line(std::span<Depth> depth, int count) {
    count = std::min<int>(count, static_cast<int>(depth.size()));
    const int last = count - 1;
    for (int i = 0; i < count; ++i) {
        // The sum is taken in int, which holds three full-precision values (at most 196605). For
        // example, 3, 4, 8 as the last three give 5, then (4 + 8 + 8) / 3 = 6, then 8.
        const int sum = depth[i] + depth[std::min(i + 1, last)] + depth[std::min(i + 2, last)];
        depth[i] = static_cast<Depth>(sum / 3);
    }
}

}  // namespace

void filter_depth_line(std::span<int16_t> depth, int count) { filter_line(depth, count); }
void filter_depth_line(std::span<uint16_t> depth, int count) { filter_line(depth, count); }

void invert_depth_line(std::span<int16_t> depth, int count) {
    count = std::min<int>(count, static_cast<int>(depth.size()));
    for (int i = 0; i < count; ++i) depth[i] = static_cast<int16_t>((255 - depth[i]) & 0xFF);
}

void invert_depth_line(std::span<uint16_t> depth, int count) {
    count = std::min<int>(count, static_cast<int>(depth.size()));
    for (int i = 0; i < count; ++i) depth[i] = static_cast<uint16_t>(kFullDepthTop - depth[i]);
}

void widen_depth_line(std::span<const int16_t> levels, std::span<uint16_t> depth, int count) {
    count = std::min<int>({count, static_cast<int>(levels.size()), static_cast<int>(depth.size())});
    // Only the low byte of a level counts, so 255 becomes 65535 and 0 stays 0.
    for (int i = 0; i < count; ++i)
        depth[i] = static_cast<uint16_t>(static_cast<uint8_t>(levels[i]) * kFullDepthPerLevel);
}

}  // namespace engine
