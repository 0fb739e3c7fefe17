/*
 * Checks the path from model bytes to a depth picture. The helpers build OBJ text and .b3d chunks
 * in memory, and load_model_memory parses them into a Mesh using a format hint. render_mesh_depth
 * then draws that mesh, turned by a view from parse_view, into a DepthImage in which nearer
 * surfaces get larger values. Rendering tests compare pixels with kNearest, kModelBase and
 * kFarPlane, or with the ideal profile of a sphere. Loader tests require that bad files fail with
 * a message and an empty mesh, and that a file's geometry loads even when its animation data is
 * inconsistent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "depthmap/model_loader.h"
#include "depthmap/model_view.h"
#include "depthmap/zbuffer.h"
#include "tests/support/correlation.h"

namespace depthmap {
namespace {

using test_support::correlation;

// Wraps the string's own bytes without copying, so the span is valid only while text lives. Every
// call here passes it straight into load_model_memory within the same full expression, where even
// a temporary string is still alive.
std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A UV sphere of radius 1 as OBJ text.
std::string sphere_obj(int rings, int segments) {
    std::string obj;
    // Builds rings + 1 rows of segments vertices each. Theta runs from 0 at the top pole (y = 1)
    // to pi at the bottom (y = -1), so each pole row repeats one point segments times. For rings
    // 32 and segments 64 that is 33 * 64 = 2112 vertices.
    for (int i = 0; i <= rings; ++i) {
        const double theta = std::numbers::pi * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double phi = 2 * std::numbers::pi * j / segments;
            obj += "v " + std::to_string(std::sin(theta) * std::cos(phi)) + " " +
                   std::to_string(std::cos(theta)) + " " +
                   std::to_string(std::sin(theta) * std::sin(phi)) + "\n";
        }
    }
    // Splits each quad between ring i and ring i + 1 into two triangles, giving 2 * rings *
    // segments triangles (4096 for the sphere below). The triangles touching a pole have zero
    // area.
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            // a is vertex j of ring i, a + segments is the same vertex one ring down, and b is the
            // next vertex along; the modulo makes the last quad close the seam back to j = 0. The
            // + 1 is there because OBJ indices start at 1.
            const int a = i * segments + j + 1, b = i * segments + (j + 1) % segments + 1;
            obj += "f " + std::to_string(a) + " " + std::to_string(a + segments) + " " +
                   std::to_string(b) + "\n";
            obj += "f " + std::to_string(b) + " " + std::to_string(a + segments) + " " +
                   std::to_string(b + segments) + "\n";
        }
    }
    return obj;
}

// Only pixels well inside the disc (rho below 0.98) are compared with the sphere, and only those
// well outside (rho above 1.02) must be empty. The thin ring between is skipped, so the outline's
// exact pixel coverage cannot decide the result.
TEST(ModelDepth, SphereFollowsASphereProfileOverItsDisc) {
    Mesh mesh;
    std::string error;
    ASSERT_TRUE(load_model_memory(bytes_of(sphere_obj(32, 64)), "obj", mesh, error)) << error;
    DepthImage image;
    ASSERT_TRUE(render_mesh_depth(mesh, *parse_view("front"), 240, 180, image, error)) << error;

    // The disc fills the height inside the margin, centred.
    const double radius = (180 - 2 * picture_margin(240, 180)) / 2.0;
    std::vector<double> got, profile;
    int outside_ink = 0;
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 240; ++x) {
            // rho is the distance from the pixel's centre to the picture's centre (120, 90), as a
            // fraction of the disc radius.
            const double rho = std::hypot(x + 0.5 - 120, y + 0.5 - 90) / radius;
            if (rho >= 0.98) {
                outside_ink += rho > 1.02 && image.at(x, y) != 0;
                continue;
            }
            got.push_back(image.at(x, y));
            // A unit sphere seen from the front stands sqrt(1 - rho²) high at rho, for example 0.8
            // at rho = 0.6. This profile runs from 0 to 1 while the image has its own value scale,
            // so the two are compared by correlation rather than value by value.
            profile.push_back(std::sqrt(1 - rho * rho));
        }
    }
    EXPECT_EQ(outside_ink, 0);
    const double r = correlation(got, profile);
    std::printf("sphere depth map: correlation %.4f with the sphere profile over %zu pixels\n", r,
                got.size());
    EXPECT_GE(r, 0.95);
    // The centre pixel sees the sphere's nearest point, which must land near the top of the value
    // range.
    EXPECT_EQ(image.at(120, 90) > 65000, true);
}

// Two unit squares facing the viewer, one at z = 1 on the left and one at z = 0 on the right.
constexpr std::string_view kSteps =
    "v -1 0 1\nv 0 0 1\nv 0 1 1\nv -1 1 1\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "f 1 2 3 4\nf 5 6 7 8\n";

// The expectations put x = 30 on the nearer left square, x = 70 on the right square and pixel (1,
// 1) outside both, where the far-plane value marks uncovered pixels.
TEST(ModelDepth, NearerSurfacesAreHigherFromEveryView) {
    Mesh mesh;
    std::string error;
    ASSERT_TRUE(load_model_memory(bytes_of(std::string(kSteps)), "obj", mesh, error)) << error;
    DepthImage image;
    ASSERT_TRUE(render_mesh_depth(mesh, *parse_view("front"), 100, 50, image, error)) << error;
    EXPECT_EQ(image.at(30, 25), kNearest);
    EXPECT_EQ(image.at(70, 25), kModelBase);
    EXPECT_EQ(image.at(1, 1), kFarPlane);
    // Turned half a turn about y, the right square is in front and on the left.
    ASSERT_TRUE(render_mesh_depth(mesh, *parse_view("180,0"), 100, 50, image, error)) << error;
    EXPECT_EQ(image.at(30, 25), kNearest);
    EXPECT_EQ(image.at(70, 25), kModelBase);
    // From the top and the side the squares are edges: nothing covers a pixel.
    EXPECT_FALSE(render_mesh_depth(mesh, *parse_view("top"), 100, 50, image, error));
}

TEST(ModelView, NamedViewsAndAnglesTurnTheModelAsDocumented) {
    // Takes the z component of the rotated point, the axis pointing at the viewer. Each case names
    // the model direction that a view must turn toward the viewer: top brings +y forward and
    // "90,0" brings -x. Angle views use EXPECT_NEAR because their trigonometry is not exact.
    const auto toward_viewer = [](std::string_view view, const Vec3& p) {
        return rotate(*parse_view(view), p)[2];
    };
    EXPECT_FLOAT_EQ(toward_viewer("front", {0, 0, 1}), 1);
    EXPECT_FLOAT_EQ(toward_viewer("top", {0, 1, 0}), 1);
    EXPECT_FLOAT_EQ(toward_viewer("side", {1, 0, 0}), 1);
    EXPECT_NEAR(toward_viewer("90,0", {-1, 0, 0}), 1, 1e-6);
    EXPECT_NEAR(toward_viewer("0,90", {0, 1, 0}), 1, 1e-6);
    EXPECT_NEAR(toward_viewer("0,0,45", {0, 0, 1}), 1, 1e-6);
    // Rejected inputs are empty text, unknown names, a lone number, empty fields, four fields, a
    // wrong separator, nan, and a value that overflows to infinity.
    for (const char* bad :
         {"", "back", "30", "30,", ",30", "30,20,10,5", "30;20", "nan,1", "1e999,0"})
        EXPECT_FALSE(parse_view(bad)) << bad;
}

TEST(ModelLoader, HostileFilesGiveAMessageNotACrash) {
    // A binary STL is an 80-byte header, a little-endian 32-bit triangle count and 50-byte
    // triangle records. This one claims four billion triangles but carries a single record.
    std::string binary_stl(80, '\0');
    const auto add_u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) binary_stl += char(v >> (8 * i));
    };
    add_u32(4'000'000'000u);  // claims four billion triangles
    binary_stl += std::string(50, '\0');
    const std::string sphere = sphere_obj(8, 16);
    struct Case {
        const char* name;
        std::string bytes;
        const char* hint;
    };
    const std::vector<Case> cases = {
        {"empty", "", "stl"},
        {"huge triangle count", binary_stl, "stl"},
        {"truncated OBJ", sphere.substr(0, sphere.size() / 3), "obj"},
        {"ASCII STL cut short", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0", "stl"},
        {"PLY with a huge vertex count",
         "ply\nformat binary_little_endian 1.0\nelement vertex 4000000000\n"
         "property float x\nproperty float y\nproperty float z\nend_header\n",
         "ply"},
        {"glTF that is not JSON", "{\"asset\": {\"version\": \"2.0\"}, \"meshes\": [", "gltf"},
        {"random bytes", std::string("\x01\xff\x7f garbage \x00\x10", 14), "obj"},
    };
    // Every case must fail, leave a message and leave no triangles behind, so no half-read mesh is
    // accepted.
    for (const Case& c : cases) {
        Mesh mesh;
        std::string error;
        EXPECT_FALSE(load_model_memory(bytes_of(c.bytes), c.hint, mesh, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_TRUE(mesh.triangles.empty()) << c.name;
    }
}

// A chunk of a .b3d file: its tag, its length and its contents, all little-endian.
std::string b3d_chunk(std::string_view tag, const std::string& body) {
    std::string chunk(tag);
    const auto length = uint32_t(body.size());
    for (int i = 0; i < 4; ++i) chunk += char(length >> (8 * i));
    return chunk + body;
}

// Appends each argument's in-memory bytes in order, so the literal's type picks the width: 0 is an
// int and 0.f a float. The bytes follow the host's byte order, which matches the little-endian
// file layout only on a little-endian host.
template <typename... Values>
std::string packed(Values... values) {
    std::string bytes;
    (bytes.append(reinterpret_cast<const char*>(&values), sizeof(values)), ...);
    return bytes;
}

TEST(ModelLoader, ReadsTheGeometryOfAFileWhoseAnimationIsOutOfStep) {
    // One triangle, and a position key at frame 5 of an animation one frame long, as models
    // made for games often have: the library's own check refuses such an animation, but only
    // the geometry is needed.
    const std::string vertices =
        packed(0, 0, 0) + packed(0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f);
    const std::string mesh = b3d_chunk("MESH", packed(-1) + b3d_chunk("VRTS", vertices) +
                                                   b3d_chunk("TRIS", packed(-1) + packed(0, 1, 2)));
    const std::string keys =
        b3d_chunk("KEYS", packed(1) + packed(1, 0.f, 0.f, 0.f) + packed(5, 0.f, 1.f, 0.f));
    const std::string animation = b3d_chunk("ANIM", packed(0, 1, 25.f));
    // std::string("root", 5) keeps the terminating null byte, so the stored name ends with a zero
    // byte.
    const std::string node = b3d_chunk(
        "NODE", std::string("root", 5) + packed(0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f, 0.f, 0.f, 0.f) +
                    mesh + keys + animation);
    const std::string file = b3d_chunk("BB3D", packed(1) + node);
    Mesh loaded;
    std::string error;
    // Loading must succeed despite the key past the animation's end, and must give exactly one
    // triangle over three vertices.
    ASSERT_TRUE(load_model_memory(bytes_of(file), "b3d", loaded, error)) << error;
    EXPECT_EQ(loaded.triangles.size(), 1u);
    EXPECT_EQ(loaded.vertices.size(), 3u);
}

TEST(ModelDepth, WorkIsBoundedBeforeDrawing) {
    // Many triangles that each cover the whole picture would take minutes: refused at once.
    Mesh mesh;
    mesh.vertices = {{-1, -1, 0}, {3, -1, 0}, {-1, 3, 0}, {1, 1, 0}};
    mesh.triangles.assign(40'000, {0, 1, 2});
    DepthImage image;
    std::string error;
    // At 8191 by 8191, about 67 million pixels, 40,000 triangles covering the picture would mean
    // some 2.7 trillion pixel tests. The renderer must therefore refuse before drawing and say
    // why.
    EXPECT_FALSE(render_mesh_depth(mesh, *parse_view("front"), 8191, 8191, image, error));
    EXPECT_NE(error.find("too many or too large"), std::string::npos);
}

}  // namespace
}  // namespace depthmap
