// A depth map in memory: one 16-bit value per pixel, 0 the far plane and 65535 the nearest
// point, rows stored top to bottom.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace depthmap {

inline constexpr uint16_t kFarPlane = 0;
inline constexpr uint16_t kNearest = 65535;
inline constexpr int kMaxSide = 8191;  // the widest and tallest picture the engine accepts
inline constexpr int kDefaultWidth = 800, kDefaultHeight = 600;

// The pixels left free around text and models on every side.
inline int picture_margin(int width, int height) {
    return std::max(1, std::min(width, height) / 12);
}

struct DepthImage {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> values;  // width * height, row by row from the top

    void reset(int w, int h) {
        width = w;
        height = h;
        values.assign(std::size_t(w) * std::size_t(h), kFarPlane);
    }
    uint16_t& at(int x, int y) {
        return values[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
    uint16_t at(int x, int y) const {
        return values[std::size_t(y) * std::size_t(width) + std::size_t(x)];
    }
};

}  // namespace depthmap
