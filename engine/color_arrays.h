// The colour arrays: entry k of red, green and blue is the colour of palette index k. They live
// for the whole run; every Random or Custom Color job sets them up before writing its palette.
#pragma once

#include <array>
#include <cstdint>

namespace engine {

inline constexpr int kPaletteSize = 256;

struct ColorArrays {
    std::array<int16_t, kPaletteSize> red{};
    std::array<int16_t, kPaletteSize> green{};
    std::array<int16_t, kPaletteSize> blue{};
};

// Entry 0 black, entries 1-255 white.
inline void reset_color_arrays(ColorArrays& colors) {
    for (auto* component : {&colors.red, &colors.green, &colors.blue}) {
        component->fill(255);
        (*component)[0] = 0;
    }
}

}  // namespace engine
