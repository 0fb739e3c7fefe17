// Rounded edges for a flat plateau: each inside pixel rises with its distance from the outline.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace depthmap {

// Squared Euclidean distance of every pixel to the nearest pixel where `inside` is false (0 for
// those pixels). Pixels beyond the picture's border count as outside.
std::vector<float> squared_distance_to_outside(std::span<const uint8_t> inside, int width,
                                               int height);

// Height of a rounded edge, 0-1, at `distance` pixels inside the outline: a quarter circle of
// radius `bevel` pixels, flat from there on.
float bevel_height(float distance, float bevel);

}  // namespace depthmap
