// The direction a model is seen from: a rotation that turns model coordinates into view
// coordinates, x to the right, y up and z towards the viewer.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "depthmap/mesh.h"

namespace depthmap {

using Rotation = std::array<Vec3, 3>;  // rows: view x, view y, view z in model coordinates

// "front" looks along -z (y up), "top" down from +y (far side up), "side" from +x; or
// "YAW,PITCH[,ROLL]" in degrees: the model turned about y, then about x (a positive pitch brings
// its top forward), then about z, and seen from the front. Nothing when the text is none of these.
std::optional<Rotation> parse_view(std::string_view text);

inline Vec3 rotate(const Rotation& r, const Vec3& p) {
    return {r[0][0] * p[0] + r[0][1] * p[1] + r[0][2] * p[2],
            r[1][0] * p[0] + r[1][1] * p[1] + r[1][2] * p[2],
            r[2][0] * p[0] + r[2][1] * p[1] + r[2][2] * p[2]};
}

}  // namespace depthmap
