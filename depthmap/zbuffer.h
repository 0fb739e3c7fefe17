// Depth maps of meshes: an orthographic view through a z-buffer, the model scaled and centred
// to fill the picture inside a margin, nearer points higher.
#pragma once

#include <cstdint>
#include <string>

#include "depthmap/depth_image.h"
#include "depthmap/mesh.h"
#include "depthmap/model_view.h"

namespace depthmap {

// The farthest visible point of the model stands this high above the far plane, so that the
// model's outline shows; the nearest point is kNearest.
inline constexpr uint16_t kModelBase = 8192;
// Work bound: the pixels of all triangles' bounding boxes inside the picture.
inline constexpr uint64_t kMaxRasterPixels = 2'000'000'000;

// Fills `image` (width x height). False with `error` set when the mesh covers no pixel from this
// side (edge-on, or no finite triangle) or would take too long to draw at this size.
bool render_mesh_depth(const Mesh& mesh, const Rotation& view, int width, int height,
                       DepthImage& image, std::string& error);

}  // namespace depthmap
