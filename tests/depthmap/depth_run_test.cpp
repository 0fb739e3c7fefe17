/*
 * Tests tervix-depth within the test process. run_depth is called through cli::run_caught, which
 * returns its exit status together with what it wrote to its output and error streams, and
 * parse_command_line is called directly. The checks cover the header bytes of a written Targa, the
 * message for a model file that cannot be opened, the exact error for each bad argument list, and
 * the value of every option after a full parse.
 */
#include "depthmap/depth_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "depthmap/command_line.h"
#include "tests/cli/caught_output.h"

namespace depthmap {
namespace {

std::string temp_path(const std::string& name) { return cli::temp_path("depthmap", name); }

using RunResult = cli::CaughtRun;

RunResult run(std::vector<std::string_view> args) {
    return cli::run_caught(
        [&](std::FILE* out, std::FILE* err) { return run_depth(args, out, err); });
}

TEST(DepthRun, WritesAnEightBitTargaForTargaNames) {
    const std::string path = temp_path("hello.tga");
    // A .tga output name gives an 8-bit greyscale Targa.
    const RunResult result = run({"--text", "HI", "--size", "64x32", path});
    ASSERT_EQ(result.status, kExitSuccess) << result.err;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(bytes.size(), 18u + 64 * 32);
    // Standard Targa offsets: 2 is the image type, 12 and 14 are the low bytes of width and
    // height, and 16 is bits per pixel. 64 and 32 fit in those low bytes.
    EXPECT_EQ(bytes[2], 3);  // greyscale
    EXPECT_EQ(bytes[12], 64);
    EXPECT_EQ(bytes[14], 32);
    EXPECT_EQ(bytes[16], 8);
    // The search starts past the 18-byte header so that only pixels are tested.
    EXPECT_NE(bytes.find('\xff', 18), std::string::npos);  // the plateau is at the top level
    std::remove(path.c_str());
}

TEST(DepthRun, ReportsAnUnreadableModelByName) {
    const RunResult result = run({"--model", "/nonexistent/cube.stl", temp_path("x.png")});
    EXPECT_EQ(result.status, kExitFailure);
    // The path appears twice: as the prefix naming the input, and inside the reason.
    EXPECT_EQ(
        result.err,
        "tervix-depth: /nonexistent/cube.stl: cannot open the model file /nonexistent/cube.stl\n");
}

TEST(DepthCommandLine, RefusesBadArguments) {
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
        {{"out.png"}, "give either --text or --model"},
        {{"--text", "A", "--model", "m.stl", "out.png"}, "give either --text or --model"},
        {{"--text", "A"}, "no output file given"},
        {{"--text", "A", "a.png", "b.png"}, "give one output file"},
        {{"--text"}, "option --text needs a value"},
        {{"--text", "A", "--size", "0x10", "o.png"},
         "bad value for --size: \"0x10\" (WxH, each 1-8191)"},
        {{"--text", "A", "--size=8192x10", "o.png"},
         "bad value for --size: \"8192x10\" (WxH, each 1-8191)"},
        {{"--text", "A", "--bevel", "-1", "o.png"},
         "bad value for --bevel: \"-1\" (pixels, 0-8191)"},
        {{"--text", "A", "--format", "bmp", "o.png"},
         "bad value for --format: \"bmp\" (png or tga)"},
        {{"--model", "m.obj", "--view", "back", "o.png"},
         "bad value for --view: \"back\" (front, top, side or YAW,PITCH[,ROLL])"},
        {{"--text", "A", "--depth", "o.png"}, "unknown option --depth"},
    };
    // Parsing must return Error with exactly the expected message, never a partial Run.
    for (const auto& [args, message] : cases) {
        DepthOptions options;
        std::string error;
        EXPECT_EQ(parse_command_line(args, options, error), ParseOutcome::Error) << message;
        EXPECT_EQ(error, message);
    }
}

TEST(DepthCommandLine, ReadsEveryOption) {
    DepthOptions options;
    std::string error;
    // "--" ends the options, so "--odd.TGA" is taken as the output name. The C++ "\\n" is a
    // backslash and an n, which is kept as it stands.
    const std::vector<std::string_view> args = {
        "--text=A\\nB", "--font", "DejaVu Serif", "--size",   "320x200",
        "--bevel",      "6",      "--",           "--odd.TGA"};
    ASSERT_EQ(parse_command_line(args, options, error), ParseOutcome::Run) << error;
    EXPECT_EQ(options.text.text, "A\\nB");
    EXPECT_EQ(options.text.font, "DejaVu Serif");
    EXPECT_EQ(options.text.width, 320);
    EXPECT_EQ(options.text.height, 200);
    EXPECT_EQ(options.text.bevel, 6.0f);
    EXPECT_EQ(options.output, "--odd.TGA");
    // The upper-case .TGA extension still selects the 8-bit Targa.
    EXPECT_EQ(options.kind, DepthFileKind::Targa8);
    // --help succeeds and prints the usage text on standard output.
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.status, kExitSuccess);
    EXPECT_EQ(help.out, usage_text());
}

}  // namespace
}  // namespace depthmap
