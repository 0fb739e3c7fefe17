/*
 * Pulls the two depth bytes out of a 16- or 24-bit pixel, widens the first pass's depth range one
 * depth at a time, and maps a depth onto a grey level across that range.
 */
#include "converters/depth_encoding.h"

#include <algorithm>

namespace converters {

DepthBytes depth_bytes(const uint8_t* pixel, int bytes_per_pixel) {
    if (bytes_per_pixel == 2) return {pixel[1], pixel[0]};
    return {pixel[2], pixel[1]};
}

void include_depth(DepthRange& range, float depth) {
    // The first depth sets both ends, whatever the zero-initialised fields held before.
    if (depth > range.largest || !range.seen) range.largest = depth;
    if (depth < range.smallest || !range.seen) range.smallest = depth;
    range.seen = true;
}

uint8_t grey_level(DepthBytes bytes, const DepthRange& range) {
    if (!carries_depth(bytes)) return 0;
    const double smallest = range.smallest;
    const double v = kMaxGreyLevel - ((double(depth_value(bytes)) - smallest) * kMaxGreyLevel) /
                                         (double(range.largest) - smallest);
    // Limited before the conversion, so a depth outside the range cannot overflow it.
    return uint8_t(int(std::clamp(v, 0.0, double(kMaxGreyLevel))));
}

}  // namespace converters
