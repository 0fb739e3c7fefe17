// The node tree is walked by hand (not flattened by the library) so that a small file whose
// nodes repeat one large mesh many times is refused by the triangle limit before it is copied.
#include "depthmap/model_loader.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <sys/stat.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "files/file_handle.h"

namespace depthmap {
namespace {

// Only the geometry is asked for: the rest (animation keys, bones, materials) is dropped before
// any step looks at it, so a file whose animation the library would call invalid still reads.
// Every mesh the library hands back is checked again here as it is copied.
constexpr unsigned kImportSteps =
    aiProcess_RemoveComponent | aiProcess_Triangulate | aiProcess_SortByPType;
constexpr int kDroppedComponents =
    aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS | aiComponent_COLORS |
    aiComponent_TEXCOORDS | aiComponent_BONEWEIGHTS | aiComponent_ANIMATIONS |
    aiComponent_TEXTURES | aiComponent_LIGHTS | aiComponent_CAMERAS | aiComponent_MATERIALS;
constexpr std::string_view kOutOfMemory = "std::bad_alloc";

constexpr std::string_view kNeedsTooMuchMemory =
    "the model cannot be read: it needs more memory than it may take";

constexpr const char* kCountsBeyondFile =
    "the model file is damaged: it declares more than it holds";

std::string too_many_triangles() {
    return "the model has more than " + std::to_string(kMaxModelTriangles) + " triangles";
}

bool is_finite(const aiVector3D& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Appends the triangles of `source` placed by `transform`; faces that are not triangles or that
// name vertices the mesh does not have are left out.
bool append_mesh(const aiMesh& source, const aiMatrix4x4& transform, Mesh& mesh,
                 std::string& error) {
    if (!source.mVertices || !source.mFaces) return true;
    if (mesh.triangles.size() + source.mNumFaces > kMaxModelTriangles ||
        mesh.vertices.size() + source.mNumVertices > kMaxModelVertices) {
        error = too_many_triangles();
        return false;
    }
    const auto base = uint32_t(mesh.vertices.size());
    for (unsigned v = 0; v < source.mNumVertices; ++v) {
        const aiVector3D p = transform * source.mVertices[v];
        mesh.vertices.push_back(is_finite(p) ? Vec3{p.x, p.y, p.z}
                                             : Vec3{NAN, NAN, NAN});  // its triangles are not drawn
    }
    for (unsigned f = 0; f < source.mNumFaces; ++f) {
        const aiFace& face = source.mFaces[f];
        if (face.mNumIndices != 3 || !face.mIndices) continue;
        const unsigned* i = face.mIndices;
        if (i[0] >= source.mNumVertices || i[1] >= source.mNumVertices ||
            i[2] >= source.mNumVertices)
            continue;
        mesh.triangles.push_back({base + i[0], base + i[1], base + i[2]});
    }
    return true;
}

bool collect_triangles(const aiScene& scene, Mesh& mesh, std::string& error) {
    struct Visit {
        const aiNode* node;
        aiMatrix4x4 transform;
        int depth;
    };
    std::vector<Visit> pending;
    if (scene.mRootNode) pending.push_back({scene.mRootNode, scene.mRootNode->mTransformation, 0});
    std::size_t visited = 0;
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        if (++visited > kMaxNodes || visit.depth > kMaxNodeDepth) {
            error = "the model's node tree is too large or too deep";
            return false;
        }
        const aiNode& node = *visit.node;
        for (unsigned m = 0; node.mMeshes && m < node.mNumMeshes; ++m) {
            const unsigned index = node.mMeshes[m];
            if (index >= scene.mNumMeshes || !scene.mMeshes || !scene.mMeshes[index]) continue;
            if (!append_mesh(*scene.mMeshes[index], visit.transform, mesh, error)) return false;
        }
        for (unsigned c = 0; node.mChildren && c < node.mNumChildren; ++c) {
            if (const aiNode* child = node.mChildren[c])
                pending.push_back(
                    {child, visit.transform * child->mTransformation, visit.depth + 1});
        }
    }
    if (mesh.triangles.empty()) {
        error = "the model holds no triangles";
        return false;
    }
    return true;
}

// Runs one import; the library reports failures by a null scene, and anything it throws (such as
// a failed allocation for a header that claims a huge count) stops here.
template <typename ReadScene>
bool import_scene(ReadScene read, Mesh& mesh, std::string& error) {
    mesh = {};
    Assimp::Importer importer;
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE,
                                aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, kDroppedComponents);
    try {
        const aiScene* scene = read(importer);
        if (!scene) {
            // The library turns a failed allocation into its error text.
            const std::string reason = importer.GetErrorString();
            error = reason.empty()           ? "the model cannot be read"
                    : reason == kOutOfMemory ? std::string(kNeedsTooMuchMemory)
                                             : "the model cannot be read: " + reason;
            return false;
        }
        return collect_triangles(*scene, mesh, error);
    } catch (const std::bad_alloc&) {
        mesh = {};
        error = kNeedsTooMuchMemory;
        return false;
    } catch (...) {
        mesh = {};
        error = "the model cannot be read: it is too large or damaged";
        return false;
    }
}

// A PLY header declares how many elements follow, and the library reserves room for them before
// it reads any: a short file that claims billions would have it ask for more memory than there
// is. Every element takes at least a byte, so a count beyond the bytes left is refused here.
constexpr std::size_t kMaxPlyHeader = std::size_t{64} * 1024;

bool ply_counts_fit(std::span<const uint8_t> start, uint64_t file_size) {
    const std::string_view text(reinterpret_cast<const char*>(start.data()), start.size());
    if (!text.starts_with("ply")) return true;
    const std::size_t end = text.find("end_header");
    if (end == std::string_view::npos) return true;  // the library refuses a header without an end
    uint64_t elements = 0;
    for (std::size_t at = text.find("element"); at != std::string_view::npos && at < end;
         at = text.find("element", at + 7)) {
        std::size_t digits =
            text.find_first_not_of(' ', text.find(' ', text.find_first_not_of(' ', at + 7)));
        uint64_t count = 0;
        for (; digits < end && text[digits] >= '0' && text[digits] <= '9'; ++digits)
            count = std::min<uint64_t>(count * 10 + uint64_t(text[digits] - '0'), UINT64_MAX / 20);
        elements += count;
    }
    return elements <= file_size - std::min<uint64_t>(file_size, end);
}

std::string size_problem(uint64_t size) {
    if (size == 0) return "the model file is empty";
    if (size > kMaxModelFileBytes)
        return "the model file is larger than " + std::to_string(kMaxModelFileBytes >> 20) + " MB";
    return {};
}

}  // namespace

bool load_model_file(const std::string& path, Mesh& mesh, std::string& error) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "cannot open the model file " + path;
        return false;
    }
    if (error = size_problem(uint64_t(info.st_size)); !error.empty()) return false;
    std::vector<uint8_t> start(std::min<std::size_t>(kMaxPlyHeader, std::size_t(info.st_size)));
    files::FileHandle file = files::open_for_reading(path);
    const std::size_t got = file.is_open() ? file.read_up_to(start) : 0;
    if (!ply_counts_fit(std::span(start).first(got), uint64_t(info.st_size))) {
        error = kCountsBeyondFile;
        return false;
    }
    return import_scene(
        [&](Assimp::Importer& importer) { return importer.ReadFile(path, kImportSteps); }, mesh,
        error);
}

bool load_model_memory(std::span<const uint8_t> bytes, std::string_view format_hint, Mesh& mesh,
                       std::string& error) {
    if (error = size_problem(bytes.size()); !error.empty()) return false;
    if (!ply_counts_fit(bytes.first(std::min(bytes.size(), kMaxPlyHeader)), bytes.size())) {
        error = kCountsBeyondFile;
        return false;
    }
    const std::string hint(format_hint);
    return import_scene(
        [&](Assimp::Importer& importer) {
            return importer.ReadFileFromMemory(bytes.data(), bytes.size(), kImportSteps,
                                               hint.c_str());
        },
        mesh, error);
}

}  // namespace depthmap
