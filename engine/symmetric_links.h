// Symmetric linking with hidden-surface removal. The point seen at position c with separation s
// projects to the two positions c - s/2 and c - s/2 + s, one for each eye, and those two must
// show the same dot, unless one eye cannot see the point: a nearer part of the surface lies on
// the ray from the point to that eye. The constraints are kept as chains that run leftwards,
// each position pointing at its nearest linked position on the left (or at itself), so that a
// line is coloured left to right and a position takes the dot of the one it points at.
#pragma once

#include <cstdint>
#include <span>

namespace engine {

// Links the `count` positions of a line whose point at position c has the separation
// `separation[c]` (in positions, at least 1), and numbers the dots: dot_of_pixel[x] receives
// the dot of position x, new dots numbered from 0 in order of position. `same` is scratch of
// `count` entries. An odd separation puts its extra position on the left on odd lines
// (`line_index`), so that the rounding does not lean one way. Returns the dot count.
int32_t link_symmetric(std::span<const int16_t> separation, int line_index, std::span<int32_t> same,
                       std::span<int32_t> dot_of_pixel);

// Whether the point at position c is seen by both eyes: for every step t, the ray from the
// point to either eye, whose separation at positions c - t and c + t is separation[c] - 2t, is
// not behind the surface there (the surface there has a separation that is not smaller).
// `nearest` is the smallest separation of the line: a ray below it meets nothing.
bool seen_by_both_eyes(std::span<const int16_t> separation, int c, int nearest);

}  // namespace engine
