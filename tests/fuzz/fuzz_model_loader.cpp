// The model reader of tervix-depth and the z-buffer behind it. The first byte picks the format
// the rest is read as; a mesh that loads is drawn small, so the drawing sees hostile coordinates
// too (infinities, NaN, huge and tiny extents).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "depthmap/model_loader.h"
#include "depthmap/model_view.h"
#include "depthmap/zbuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    constexpr std::array<std::string_view, 6> kHints = {"stl", "obj", "ply", "gltf", "glb", "off"};
    const std::string_view hint = kHints[data[0] % kHints.size()];
    depthmap::Mesh mesh;
    std::string error;
    const bool loaded =
        depthmap::load_model_memory(std::span(data + 1, size - 1), hint, mesh, error);
    if (loaded == !error.empty()) __builtin_trap();
    if (!loaded) return 0;
    if (mesh.triangles.empty() || mesh.triangles.size() > depthmap::kMaxModelTriangles)
        __builtin_trap();
    for (const auto& triangle : mesh.triangles)
        for (const uint32_t v : triangle)
            if (v >= mesh.vertices.size()) __builtin_trap();
    depthmap::DepthImage image;
    if (depthmap::render_mesh_depth(mesh, *depthmap::parse_view("30,20"), 64, 48, image, error) &&
        image.values.size() != 64u * 48u)
        __builtin_trap();
    return 0;
}
