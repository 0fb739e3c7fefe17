#include "depthmap/guarded_loader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "depthmap/depth_run.h"
#include "depthmap/model_loader.h"
#include "tests/cli/caught_output.h"

namespace depthmap {
namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, so that what a run leaves behind can be counted.
fs::path fresh_folder(const std::string& name) {
    const fs::path folder = cli::temp_path("depthmap", name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// True when this process has no child left, running or waiting to be reaped.
bool no_child_left() { return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

cli::CaughtRun run(std::vector<std::string_view> args) {
    return cli::run_caught(
        [&](std::FILE* out, std::FILE* err) { return run_depth(args, out, err); });
}

std::string binary_ply(std::string_view elements, const std::string& body) {
    return "ply\nformat binary_little_endian 1.0\n" + std::string(elements) + "end_header\n" + body;
}

std::string little_endian(std::initializer_list<uint32_t> words) {
    std::string bytes;
    for (const uint32_t word : words)
        for (int i = 0; i < 4; ++i) bytes += char(word >> (8 * i));
    return bytes;
}

constexpr std::string_view kTriangleElements =
    "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 2\nproperty list uchar int vertex_indices\n";

// Three vertices at (0,0,0), (1,0,0), (0,1,0).
std::string triangle_vertices() {
    return little_endian({0, 0, 0, 0x3F800000, 0, 0, 0, 0x3F800000, 0});
}

TEST(GuardedLoader, ReaderThatHangsOrAbortsIsRefusedByNameAndLeavesNothing) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string_view reason;
    };
    const std::vector<Case> cases = {
        // The library spins for ever on a header that ends without its end: the limit on
        // processor time ends it (or, on a busy machine, the one on wall time).
        {"hang.ply", "ply\nformat ascii 1.0\nelement vertex 1\n", "took "},
        // A face of three vertices and then an empty face: an assertion of the library aborts.
        // A material file that is a pipe no one writes: the library waits without using the
        // processor, and only the wall-time limit ends it.
        {"waits.obj", "mtllib fifo\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", "took longer than"},
        {"abort.ply",
         binary_ply(kTriangleElements,
                    triangle_vertices() + '\3' + little_endian({0, 1, 2}) + std::string(1, '\0')),
         "the model library failed on it"},
    };
    for (const Case& c : cases) {
        const fs::path folder = fresh_folder(std::string("guard_") + c.name);
        const fs::path model = folder / c.name;
        write_bytes(model, c.bytes);
        ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
        const std::string output = folder / "out.png";
        const cli::CaughtRun result = run({"--model", model.c_str(), output});
        EXPECT_EQ(result.status, kExitFailure) << c.name;
        EXPECT_TRUE(result.err.starts_with("tervix-depth: " + model.string() +
                                           ": the model cannot be read: "))
            << result.err;
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
        std::vector<std::string> left = {c.name, "fifo"};
        std::sort(left.begin(), left.end());
        EXPECT_EQ(names_in(folder), left);
        EXPECT_TRUE(no_child_left()) << c.name;
        fs::remove_all(folder);
    }
}

TEST(GuardedLoader, ReaderThatFillsItsMemoryIsRefused) {
    if (!memory_limit_applies())
        GTEST_SKIP() << "a sanitizer's reservations leave no room for a memory limit";
    // Every face takes the library far more memory than its line of text: 400 000 faces need
    // over 60 MB, four times the limit given here.
    std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    for (int i = 0; i < 400'000; ++i) obj += "f 1 2 3\n";
    const fs::path folder = fresh_folder("guard_memory");
    const fs::path model = folder / "big.obj";
    write_bytes(model, obj);
    Mesh mesh;
    std::string error;
    ReaderLimits limits;
    limits.memory_bytes = uint64_t(16) << 20;
    EXPECT_FALSE(load_model_guarded(model, limits, mesh, error));
    EXPECT_EQ(error, "the model cannot be read: it needs more memory than it may take");
    EXPECT_TRUE(mesh.triangles.empty());
    EXPECT_TRUE(no_child_left());
    // With the usual memory the same file reads (given all the time a busy machine may need).
    ReaderLimits roomy;
    roomy.cpu_seconds = 60;
    roomy.wall_milliseconds = 120'000;
    ASSERT_TRUE(load_model_guarded(model, roomy, mesh, error)) << error;
    EXPECT_EQ(mesh.triangles.size(), 400'000u);
    fs::remove_all(folder);
}

TEST(GuardedLoader, GivesTheMeshAndMessagesOfTheReaderItGuards) {
    const fs::path folder = fresh_folder("guard_same");
    const fs::path model = folder / "steps.obj";
    write_bytes(model,
                "v -1 0 1\nv 0 0 1\nv 0 1 1\nv -1 1 1\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                "f 1 2 3 4\nf 5 6 7 8\n");
    Mesh direct, guarded;
    std::string error;
    ASSERT_TRUE(load_model_file(model, direct, error)) << error;
    ASSERT_TRUE(load_model_guarded(model, ReaderLimits{}, guarded, error)) << error;
    EXPECT_EQ(guarded.vertices, direct.vertices);
    EXPECT_EQ(guarded.triangles, direct.triangles);
    // A refusal of the reader comes back word for word.
    const fs::path empty = folder / "empty.stl";
    write_bytes(empty, "");
    std::string direct_error;
    EXPECT_FALSE(load_model_file(empty, direct, direct_error));
    EXPECT_FALSE(load_model_guarded(empty, ReaderLimits{}, guarded, error));
    EXPECT_EQ(error, direct_error);
    EXPECT_TRUE(no_child_left());
    fs::remove_all(folder);
}

TEST(DepthRun, RefusesToWriteOverItsOwnModel) {
    const fs::path folder = fresh_folder("own_model");
    const fs::path model = folder / "m.obj";
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    write_bytes(model, obj);
    fs::create_hard_link(model, folder / "hard.png");
    fs::create_symlink(model, folder / "soft.png");
    for (const fs::path& output :
         {model, folder / "." / "m.obj", folder / "hard.png", folder / "soft.png"}) {
        const cli::CaughtRun result = run({"--model", model.c_str(), output.c_str()});
        EXPECT_EQ(result.status, kExitUsage) << output;
        EXPECT_EQ(result.err, "tervix-depth: " + output.string() +
                                  ": the depth map would replace its own model file\n");
        EXPECT_EQ(read_bytes(model), obj);
    }
    EXPECT_EQ(run({"--model", model.c_str(), (folder / "other.png").c_str()}).status, kExitSuccess);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace depthmap
