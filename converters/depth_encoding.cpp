#include "converters/depth_encoding.h"

#include <algorithm>

namespace converters {

DepthBytes depth_bytes(const uint8_t* pixel, int bytes_per_pixel) {
    if (bytes_per_pixel == 2) return {pixel[1], pixel[0]};
    return {pixel[2], pixel[1]};
}

void include_depth(DepthRange& range, float depth) {
    if (depth > range.closest || !range.seen) range.closest = depth;
    if (depth < range.furthest || !range.seen) range.furthest = depth;
    range.seen = true;
}

uint8_t grey_level(DepthBytes bytes, const DepthRange& range) {
    if (!carries_depth(bytes)) return 0;
    const double furthest = range.furthest;
    const double v = kMaxGreyLevel - ((double(depth_value(bytes)) - furthest) * kMaxGreyLevel) /
                                         (double(range.closest) - furthest);
    // Limited before the conversion, so a depth outside the range cannot overflow it.
    return uint8_t(int(std::clamp(v, 0.0, double(kMaxGreyLevel))));
}

}  // namespace converters
