// A palette for a picture of more colours than a GIF frame can hold: the colours are split into
// boxes, always the box whose colours lie furthest from their mean, along its widest channel at
// the point that leaves the two halves closest to their means; each box gives its mean colour,
// and each pixel takes the palette colour nearest to it. The same picture always gives the same
// palette and indices.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace animation {

// At most `max_colors` (1-256) colours for `rgb` (red, green, blue per pixel), and each pixel's
// index into them; a picture of no more colours keeps them exactly.
void median_cut(std::span<const uint8_t> rgb, int max_colors,
                std::vector<std::array<uint8_t, 3>>& palette, std::vector<uint8_t>& indices);

}  // namespace animation
