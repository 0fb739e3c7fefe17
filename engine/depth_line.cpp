#include "engine/depth_line.h"

#include <algorithm>

namespace engine {

void filter_depth_line(std::span<int16_t> depth, int count) {
    count = std::min<int>(count, static_cast<int>(depth.size()));
    const int last = count - 1;
    for (int i = 0; i < count; ++i) {
        const int sum = depth[i] + depth[std::min(i + 1, last)] + depth[std::min(i + 2, last)];
        depth[i] = static_cast<int16_t>(sum / 3);
    }
}

void invert_depth_line(std::span<int16_t> depth, int count) {
    count = std::min<int>(count, static_cast<int>(depth.size()));
    for (int i = 0; i < count; ++i) depth[i] = static_cast<int16_t>((255 - depth[i]) & 0xFF);
}

}  // namespace engine
