/*
 * Tests the tervix-reveal program from its command line to the files it writes. The whole-chain
 * tests run tervix-depth, tervix-batch and tervix-reveal through the shell on files under
 * temp_path, then correlate the first channel of the revealed map with the depth picture pixel by
 * pixel. The other tests call run_reveal in-process through run_caught, which returns the exit
 * status and what was written to the two streams. They check the errors reported for pictures
 * without depth and the output kinds chosen by file name. They also check that the stereogram is
 * never written over and that options are parsed and refused.
 */
#include "reveal/reveal_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/picture.h"
#include "reveal/command_line.h"
#include "tests/cli/caught_output.h"
#include "tests/support/correlation.h"

namespace reveal {
namespace {

using test_support::correlation;

std::string temp_path(const std::string& name) { return cli::temp_path("reveal", name); }

using RunResult = cli::CaughtRun;

// Runs the program in this process and catches its exit status and both streams; args are used
// only during the call.
RunResult run(std::vector<std::string_view> args) {
    return cli::run_caught(
        [&](std::FILE* out, std::FILE* err) { return run_reveal(args, out, err); });
}

// Grey levels 0-255 of a picture file.
std::vector<double> grey_levels(const std::string& path, int& width, int& height) {
    // Reads only the first channel; 16-bit samples are divided by 257 so that 65535 maps to 255,
    // making 16-bit revealed maps comparable with 8-bit depth pictures.
    engine::Picture picture;
    std::string problem;
    EXPECT_TRUE(engine::read_picture(path, picture, problem)) << path << ": " << problem;
    width = picture.width;
    height = picture.height;
    std::vector<double> levels;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            levels.push_back(picture.bits == 16 ? picture.sample(x, y, 0) / 257.0
                                                : picture.sample(x, y, 0));
    return levels;
}

// The road a user takes: tervix-depth, tervix-batch with its defaults, tervix-reveal.
TEST(RevealRun, TextThroughTheThreeProgramsComesBackReadable) {
    const std::string depth = temp_path("hello.png"), stereogram = temp_path("hello-rds.png"),
                      revealed = temp_path("hello-revealed.png"),
                      difference = temp_path("hello-diff.png");
    // Joined with &&, so the first program that fails stops the chain and std::system returns
    // nonzero.
    const std::string commands = std::string(TERVIX_DEPTH_PROGRAM) + " --text HELLO " + depth +
                                 " && " + TERVIX_BATCH_PROGRAM + " --quiet " + depth + " " +
                                 stereogram + " && " + TERVIX_REVEAL_PROGRAM + " " + stereogram +
                                 " " + revealed + " && " + TERVIX_REVEAL_PROGRAM +
                                 " --difference " + stereogram + " " + difference;
    ASSERT_EQ(std::system(commands.c_str()), 0) << commands;
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    const std::vector<double> expected = grey_levels(depth, w1, h1);
    const std::vector<double> got = grey_levels(revealed, w2, h2);
    // Same size is required before the two lists are correlated element by element.
    ASSERT_EQ(w1, w2);
    ASSERT_EQ(h1, h2);
    const double r = correlation(expected, got);
    std::printf("tervix-depth -> tervix-batch -> tervix-reveal: correlation %.3f\n", r);
    EXPECT_GE(r, 0.9);
    // The difference picture is checked only for having the same number of pixels.
    EXPECT_EQ(grey_levels(difference, w2, h2).size(), expected.size());
    for (const std::string& path : {depth, stereogram, revealed, difference})
        std::remove(path.c_str());
}

// Every kind of stereogram tervix-batch makes comes back close to its depth: bevelled text has
// slopes as well as plateaus and sharp edges. (Links centred on their points, as hidden surfaces
// make them, sit up to a quarter of a pattern width aside, and the edges of converging pictures
// are filled from the far side less well: their floors are lower.)
TEST(RevealRun, EveryKindOfStereogramComesBackCloseToItsDepth) {
    const std::string depth = temp_path("kind-depth.png"), stereogram = temp_path("kind-rds.png"),
                      revealed = temp_path("kind-revealed.png");
    const std::string make_depth =
        std::string(TERVIX_DEPTH_PROGRAM) + " --size 480x320 --bevel 12 --text TX " + depth;
    ASSERT_EQ(std::system(make_depth.c_str()), 0) << make_depth;
    int w = 0, h = 0;
    const std::vector<double> expected = grey_levels(depth, w, h);
    // tervix-batch options paired with the least correlation each must reach; the empty string
    // means its defaults.
    const std::pair<const char*, double> kinds[] = {{"", 0.85},
                                                    {"--oversample 4", 0.85},
                                                    {"--hidden-surfaces", 0.7},
                                                    {"--converging", 0.7},
                                                    {"--style random --pattern-width 90", 0.8}};
    // One depth file serves every pass; each pass writes the same stereogram and revealed files
    // again.
    for (const auto& [options, floor] : kinds) {
        const std::string commands = std::string(TERVIX_BATCH_PROGRAM) + " --quiet " + options +
                                     " " + depth + " " + stereogram + " && " +
                                     TERVIX_REVEAL_PROGRAM + " " + stereogram + " " + revealed;
        ASSERT_EQ(std::system(commands.c_str()), 0) << commands;
        const std::vector<double> got = grey_levels(revealed, w, h);
        const double r = correlation(expected, got);
        std::printf("tervix-batch %s: correlation %.3f\n", options, r);
        EXPECT_GE(r, floor) << options;
    }
    for (const std::string& path : {depth, stereogram, revealed}) std::remove(path.c_str());
}

TEST(RevealRun, ReportsWhatCannotBeRevealed) {
    const std::string flat = temp_path("flat.png"), out = temp_path("out.png");
    engine::PngFormat format;
    format.width = 200;
    format.height = 20;
    // A picture of even grey has no repeating pattern to find.
    const std::vector<uint16_t> grey(200 * 20, 128);
    std::string problem;
    ASSERT_TRUE(engine::write_png_picture(flat, format, grey, problem)) << problem;
    RunResult result = run({flat, out});
    EXPECT_EQ(result.status, kExitFailure);
    EXPECT_EQ(result.err, "tervix-reveal: " + flat +
                              ": no stereogram found: the picture has no repeating pattern\n");
    // A failed reveal leaves no output file.
    EXPECT_NE(::access(out.c_str(), F_OK), 0);
    result = run({"/nonexistent/x.png", out});
    EXPECT_EQ(result.status, kExitFailure);
    // Only the prefix is checked, leaving the reason free.
    EXPECT_EQ(result.err.rfind("tervix-reveal: /nonexistent/x.png: ", 0), 0u) << result.err;
    std::remove(flat.c_str());
}

// What is written: a 16-bit PNG, an 8-bit Targa, nothing under any other name, and never over
// the stereogram itself, whatever name reaches it.
TEST(RevealRun, WritesTheKindItsNameAsksForAndNeverOverTheStereogram) {
    const std::string depth = temp_path("kinds.png"), stereogram = temp_path("kinds-rds.png"),
                      png = temp_path("kinds-out.png"), tga = temp_path("kinds-out.TGA"),
                      link = temp_path("kinds-link.png");
    const std::string commands = std::string(TERVIX_DEPTH_PROGRAM) + " --size 400x200 --text O " +
                                 depth + " && " + TERVIX_BATCH_PROGRAM + " --quiet " + depth + " " +
                                 stereogram;
    ASSERT_EQ(std::system(commands.c_str()), 0) << commands;
    ASSERT_EQ(run({stereogram, png}).status, kExitSuccess);
    engine::Picture picture;
    std::string problem;
    ASSERT_TRUE(engine::read_picture(png, picture, problem)) << problem;
    EXPECT_EQ(picture.bits, 16);
    EXPECT_EQ(picture.channels, 1);
    // An upper-case .TGA is still taken as Targa, written with 8 bits.
    ASSERT_EQ(run({stereogram, tga}).status, kExitSuccess);
    ASSERT_TRUE(engine::read_picture(tga, picture, problem)) << problem;
    EXPECT_EQ(picture.kind, engine::PictureKind::Targa);
    EXPECT_EQ(picture.bits, 8);

    // Other extensions, or none, are refused as a usage error before any file is made.
    for (const char* name : {"kinds-out.bmp", "kinds-out.txt", "kinds-out"}) {
        const RunResult refused = run({stereogram, temp_path(name)});
        EXPECT_EQ(refused.status, kExitUsage) << name;
        EXPECT_NE(::access(temp_path(name).c_str(), F_OK), 0) << name;
    }
    RunResult result;
    // The hard link is refused too, so the check goes by the file itself and not only by its name.
    ASSERT_EQ(::link(stereogram.c_str(), link.c_str()), 0);
    for (const std::string& same : {stereogram, link}) {
        result = run({stereogram, same});
        EXPECT_EQ(result.status, kExitFailure) << same;
        EXPECT_NE(result.err.find("would replace the stereogram"), std::string::npos);
    }
    ASSERT_TRUE(engine::read_picture(stereogram, picture, problem)) << problem;
    // Still 8-bit, so no 16-bit revealed map was written over it.
    EXPECT_EQ(picture.bits, 8);  // still the stereogram
    for (const std::string& path : {depth, stereogram, png, tga, link}) std::remove(path.c_str());
}

TEST(RevealCommandLine, ReadsOptionsAndRefusesBadOnes) {
    RevealCommand command;
    std::string error;
    // Options may come before or after the file names, and a value may follow an equals sign.
    const std::vector<std::string_view> good = {"--pattern-width=90", "in.tga", "--difference",
                                                "out.png"};
    ASSERT_EQ(parse_command_line(good, command, error), ParseOutcome::Run) << error;
    EXPECT_EQ(command.options.pattern_width, 90);
    EXPECT_TRUE(command.difference);
    EXPECT_EQ(command.stereogram, "in.tga");
    EXPECT_EQ(command.output, "out.png");
    const std::vector<std::pair<std::vector<std::string_view>, std::string>> bad = {
        {{"in.png"}, "give the stereogram and the output file"},
        {{"a", "b", "c"}, "too many files given"},
        {{"--pattern-width", "3", "a", "b"}, "bad value for --pattern-width: \"3\" (4-3100)"},
        {{"--pattern-width=60x", "a", "b"}, "bad value for --pattern-width: \"60x\" (4-3100)"},
        {{"a", "b", "--pattern-width"}, "option --pattern-width needs a value"},
        {{"--invert", "a", "b"}, "unknown option --invert"},
        {{"--depth-factor=0", "a", "b"}, "bad value for --depth-factor: \"0\" (1-100)"},
        {{"a", "b", "--ppi"}, "option --ppi needs a value"},
    };
    for (const auto& [args, message] : bad) {
        // A fresh command for each case, so nothing filled in by one bad case carries into the
        // next.
        RevealCommand ignored;
        EXPECT_EQ(parse_command_line(args, ignored, error), ParseOutcome::Error) << message;
        EXPECT_EQ(error, message);
    }
    // Help prints the usage text on standard output and exits with success.
    const RunResult help = run({"--help"});
    EXPECT_EQ(help.status, kExitSuccess);
    EXPECT_EQ(help.out, usage_text());
}

}  // namespace
}  // namespace reveal
