// Reading 3-D models (STL, OBJ, PLY, glTF and the other formats assimp knows) into one mesh.
// Model files come from anywhere: sizes are bounded before anything is kept, and every failure
// comes back as a message, never as a crash or an exception.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "depthmap/mesh.h"

namespace depthmap {

inline constexpr uint64_t kMaxModelFileBytes = uint64_t(256) << 20;
inline constexpr std::size_t kMaxModelTriangles = 8'000'000;
inline constexpr std::size_t kMaxModelVertices = 3 * kMaxModelTriangles;
inline constexpr int kMaxNodeDepth = 64;
inline constexpr std::size_t kMaxNodes = 1'000'000;

// Reads the model file at `path`. False with `error` set when it cannot be read, holds no
// triangles or is beyond the limits above.
bool load_model_file(const std::string& path, Mesh& mesh, std::string& error);

// The same for a model held in memory; `format_hint` is its usual file extension ("stl").
bool load_model_memory(std::span<const uint8_t> bytes, std::string_view format_hint, Mesh& mesh,
                       std::string& error);

}  // namespace depthmap
