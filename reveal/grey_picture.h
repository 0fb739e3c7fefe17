// A greyscale picture in memory, 8 bits per pixel, rows stored top to bottom.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace reveal {

struct GreyPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> values;  // width * height

    void reset(int w, int h) {
        width = w;
        height = h;
        values.assign(std::size_t(w) * std::size_t(h), 0);
    }
    const uint8_t* row(int y) const { return values.data() + std::size_t(y) * std::size_t(width); }
    uint8_t* row(int y) { return values.data() + std::size_t(y) * std::size_t(width); }
};

// The grey level of a colour as the eye weighs it (ITU-R BT.601 weights).
constexpr uint8_t grey_level(uint8_t red, uint8_t green, uint8_t blue) {
    return uint8_t((299 * red + 587 * green + 114 * blue + 500) / 1000);
}

}  // namespace reveal
