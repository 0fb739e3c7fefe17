// A triangle mesh in model coordinates, every node transform already applied.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace depthmap {

using Vec3 = std::array<float, 3>;

struct Mesh {
    std::vector<Vec3> vertices;
    std::vector<std::array<uint32_t, 3>> triangles;  // indices into `vertices`
};

}  // namespace depthmap
