/*
 * Drives run_batch end to end on small Targa files written to a temporary directory, capturing
 * standard output, standard error and the exit status through cli::run_caught. The tests pin the
 * exit codes. A finished picture gives 0. A failing job gives 1, whether the source or background
 * is unreadable or of the wrong kind or the picture is too large. Refused options or destination
 * checks give 2, and in every failing case no destination file appears. They also fix the exact
 * message texts, the warning for a pattern at or beyond the eye separation, and the progress bar
 * that is drawn only when terminal is true and --quiet is absent.
 */
#include "batch/batch_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image_test_support.h"
#include "tests/cli/caught_output.h"

namespace batch {
namespace {

std::string temp_path(const std::string& name) { return cli::temp_path("batch", name); }

// A greyscale Targa with a raised disc.
std::string write_disc(const std::string& name, int width, int height) {
    return engine_test::write_file(name, engine_test::disc_targa(width, height));
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using BatchResult = cli::CaughtRun;

// terminal lets a test ask run_batch for its terminal behaviour even though its output is being
// captured.
BatchResult run(std::vector<std::string_view> args, bool terminal = false) {
    return cli::run_caught(
        [&](std::FILE* out, std::FILE* err) { return run_batch(args, out, err, terminal); });
}

TEST(BatchRun, MakesAStereogramQuietlyAndExitsZero) {
    const std::string source = write_disc("disc.tga", 160, 90);
    const std::string destination = temp_path("disc_out.tga");
    const BatchResult result = run({"--guide-dots", source, destination});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    const std::string file = read_all(destination);
    // Expected size: the 18-byte Targa header, the 17-character caption checked next at offset 18,
    // six further bytes, and one byte per pixel for 160 by 90 = 14400.
    ASSERT_EQ(file.size(), 18u + 17 + 6 + 160 * 90);
    EXPECT_EQ(file.substr(18, 17), "Created by TERVIX");
}

TEST(BatchRun, SameSeedSameFileAndTheSeedMatters) {
    const std::string source = write_disc("seed.tga", 100, 40);
    const std::string a = temp_path("seed_a.tga"), b = temp_path("seed_b.tga"),
                      c = temp_path("seed_c.tga");
    // Without --seed the default 875 is used, so a and b must be byte-identical, while seed 1 must
    // change the random dots.
    ASSERT_EQ(run({"--style", "random", source, a}).status, 0);
    ASSERT_EQ(run({"--style", "random", "--seed", "875", source, b}).status, 0);
    ASSERT_EQ(run({"--style", "random", "--seed", "1", source, c}).status, 0);
    EXPECT_EQ(read_all(a), read_all(b));
    EXPECT_NE(read_all(a), read_all(c));
}

TEST(BatchRun, JobErrorsBecomeCaptionLinesAndExitOne) {
    const std::string destination = temp_path("never.bmp");
    const BatchResult result = run({"/nonexistent/in.bmp", destination});
    EXPECT_EQ(result.status, 1);
    // A failed job reports three lines: the caption-style title, the message line, and the
    // program's own line carrying the system's reason. The exit status is 1.
    EXPECT_EQ(result.err,
              "Source File Error: Unable to open source file\n"
              "Error Message: Error opening Source File\n"
              "tervix-batch: /nonexistent/in.bmp: No such file or directory\n");
    EXPECT_FALSE(std::filesystem::exists(destination));
}

// A source or background that is plainly no picture is named before the job runs; the message
// says which kinds are read.
TEST(BatchRun, SourcesAndBackgroundsOfOtherKindsAreNamed) {
    const std::string disc = write_disc("kinds_disc.tga", 60, 20);
    const struct {
        const char* name;
        engine_test::Bytes bytes;
        const char* what;
    } cases[] = {
        {"empty.png", {}, "empty"},
        {"anim.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0}, "a GIF picture"},
        {"notes.tga",
         {'d', 'e', 'p', 't', 'h', ' ', 'n', 'o', 't', 'e', 's', ':', ' ', 'x', '\n'},
         "text, not a picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = engine_test::write_file(c.name, c.bytes);
        const std::string destination = temp_path("kinds_out.tga");
        BatchResult result = run({file, destination});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, "Source File Error: The source file is " + std::string(c.what) +
                                  ": only PNG, JPEG, BMP and Targa pictures can be read\n");
        // The same bytes given as a dual-style background must be refused with the same kind
        // wording.
        result = run({"--style", "dual", "--background", file, disc, destination});
        EXPECT_EQ(result.status, 1);
        // rfind(x, 0) == 0 is a starts-with test, since the rest of the background message is not
        // fixed here.
        EXPECT_EQ(result.err.rfind(
                      "Background File Error: The background file is " + std::string(c.what), 0),
                  0u)
            << result.err;
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
}

TEST(BatchRun, MessagesWithLineBreaksStayOnOneLine) {
    const std::string source = temp_path("wide.tga");
    const unsigned char header[18] = {0, 0, 3, 0,    0,    0, 0, 0, 0,
                                      0, 0, 0, 0x00, 0x20, 1, 0, 8, 0};  // width 8192
    std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(header), 18);
    const BatchResult result = run({source, temp_path("wide_out.tga")});
    EXPECT_EQ(result.status, 1);
    // The too-large message must appear whole on one line ending in a single newline.
    EXPECT_NE(result.err.find(
                  "Source File Error: Image too large... Max Width = 8191 Max Height = 32767\n"),
              std::string::npos)
        << result.err;
}

TEST(BatchRun, GenerateChecksAndBadOptionsExitTwoWritingNothing) {
    const std::string source = write_disc("checks.tga", 40, 20);
    const std::string bmp = temp_path("checks_out.bmp");
    BatchResult result = run({source, bmp});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "TERVIX: Destination file must be same type as Source.\n");
    // Giving the same path as source and destination is refused with the generate-check wording.
    result = run({source, source});
    EXPECT_EQ(result.err, "TERVIX: Source, Destination, and Background files must be different\n");
    result = run({"--density", "0", source, temp_path("checks_out.tga")});
    EXPECT_EQ(result.status, 2);
    // Option errors carry the program-name prefix and are followed by more text, so only the start
    // is compared.
    EXPECT_EQ(result.err.rfind("tervix-batch: --density needs a number from 1 to 99\n", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(bmp));
    EXPECT_FALSE(std::filesystem::exists(temp_path("checks_out.tga")));
}

TEST(BatchRun, OversamplingOneIsThePlainPictureAndAWidePatternIsWarnedAbout) {
    const std::string source = write_disc("oversample.tga", 60, 20);
    const std::string plain = temp_path("plain.tga"), one = temp_path("one.tga");
    ASSERT_EQ(run({source, plain}).status, 0);
    ASSERT_EQ(run({"--oversample", "1", source, one}).status, 0);
    // Oversampling by 1 must write byte-for-byte the same file as not oversampling at all.
    EXPECT_EQ(read_all(one), read_all(plain));

    // 2.5 inches at 20 pixels per inch are 50 pixels: the default pattern of 60 is beyond it.
    const BatchResult wide =
        run({"--ppi", "20", "--oversample", "2", source, temp_path("wide.tga")});
    EXPECT_EQ(wide.status, 0);
    EXPECT_NE(wide.err.find(
                  "tervix-batch: warning: the pattern width (60 pixels) is at or beyond the eye "
                  "separation of 2.5 inches at 20 pixels per inch (50 pixels)"),
              std::string::npos)
        << wide.err;
    // At 25 pixels per inch the separation is 2.5 * 25 = 62.5, counted as 62 pixels. That is above
    // the pattern width of 60, so nothing at all reaches err.
    EXPECT_EQ(run({"--ppi", "25", source, temp_path("narrow.tga")}).err, "");  // 62 pixels
}

TEST(BatchRun, ProgressBarOnlyOnATerminalAndNotWhenQuiet) {
    const std::string source = write_disc("bar.tga", 40, 30);
    const BatchResult shown = run({source, temp_path("bar1.tga")}, true);
    EXPECT_EQ(shown.status, 0);
    EXPECT_NE(shown.err.find("100%"), std::string::npos);
    // The last four bytes, a carriage return then ESC [ K, clear the line to its end.
    EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\033[K");  // the bar is erased at the end
    // With --quiet no bar is drawn, even when terminal is true.
    EXPECT_EQ(run({"--quiet", source, temp_path("bar2.tga")}, true).err, "");
}

TEST(BatchRun, HelpAndVersionGoToStandardOutput) {
    BatchResult result = run({"--help"});
    EXPECT_EQ(result.status, 0);
    // The help must start with the usage line and mention --random-background. The --version
    // output must start with the program name.
    EXPECT_EQ(result.out.rfind("Usage: tervix-batch [OPTIONS] SOURCE DESTINATION", 0), 0u);
    EXPECT_NE(result.out.find("--random-background NAME"), std::string::npos);
    result = run({"--version"});
    EXPECT_EQ(result.out.rfind("tervix-batch ", 0), 0u);
}

}  // namespace
}  // namespace batch
