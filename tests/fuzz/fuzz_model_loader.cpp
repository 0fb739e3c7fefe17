// The model reader of tervix-depth and the z-buffer behind it. The first byte picks the format
// the rest is read as. The model is read as the program reads it, in a child process under its
// limits, so that a hang or a crash of the model library is a refusal and fuzzing goes on; a
// file the child read is then read again here, where the sanitizers watch our own code, and must
// give the same mesh. A mesh that loads is drawn small, so the drawing sees hostile coordinates
// too (infinities, NaN, huge and tiny extents).
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "depthmap/guarded_loader.h"
#include "depthmap/model_loader.h"
#include "depthmap/model_view.h"
#include "depthmap/zbuffer.h"

// The model library leaks a little on some damaged files, inside its own code; not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libassimp.so\n"; }

namespace {

// In the child: a failure there is the model library's, reported to the parent by the child's
// end, not a crash input of this harness.
void no_crash_reports() { __sanitizer_set_death_callback(nullptr); }

std::string model_path(std::string_view hint) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/fuzz_model_" +
           std::to_string(::getpid()) + "." + std::string(hint);
}

bool write_model(const std::string& path, std::span<const uint8_t> bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

template <typename T>
bool same_bytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    constexpr std::array<std::string_view, 6> kHints = {"stl", "obj", "ply", "gltf", "glb", "off"};
    const std::string_view hint = kHints[data[0] % kHints.size()];
    const std::string path = model_path(hint);
    if (!write_model(path, std::span(data + 1, size - 1))) return 0;
    // Hangs of the library are common among mutated files: they are given up on sooner here.
    depthmap::ReaderLimits limits;
    limits.cpu_seconds = 1;
    limits.wall_milliseconds = 2000;
    limits.prepare_child = no_crash_reports;
    depthmap::Mesh guarded, mesh;
    std::string error;
    const bool read = depthmap::load_model_guarded(path, limits, guarded, error);
    if (read == !error.empty()) __builtin_trap();
    bool loaded = false;
    if (read) {
        std::string direct_error;
        loaded = depthmap::load_model_file(path, mesh, direct_error);
        if (!loaded || !same_bytes(mesh.vertices, guarded.vertices) ||
            !same_bytes(mesh.triangles, guarded.triangles))
            __builtin_trap();
    }
    std::remove(path.c_str());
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
