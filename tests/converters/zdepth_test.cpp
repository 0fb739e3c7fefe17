/*
 * Tests the zdepth converter in two layers. Unit tests call the depth_encoding functions, which
 * turn pixel bytes into depth values, widen a range of depths and map a depth in that range to a
 * grey level. End-to-end tests run the program through ConverterTest and compare its exit status,
 * its standard output transcript and the 8-bit Type 3 Targa it writes. These runs cover 16- and
 * 24-bit inputs, very wide lines, bad command lines, files that cannot be opened, refused headers,
 * images without a depth range, data on the blue channel and files cut short.
 */
#include <string>

#include "converters/depth_encoding.h"
#include "test_support.h"

namespace converters_test {
namespace {

using converters::DepthBytes;
using converters::DepthRange;

// Expected after the banner on every wrong command line and when a file cannot be opened.
const std::string kUsage =
    "\nZDEPTH Converts a depth encoded image such as can be created"
    "\nusing POLYRAY to a Type 3, greyscale image compatible with the"
    "\nTERVIX stereogram generator."
    "\nUsage:"
    "\n  tools/zdepth input_tga output_tga"
    "\nwhere:"
    "\n 'input_tga' is a depth encoded, uncompressed 16 or 24 bit,"
    "\n  Type 2 Targa format image."
    "\n 'output_tga' is the Type 3 Targa file to be created."
    "\n";
const std::string kBanner = "\nZDEPTH Depth file converter\n";

// All cases fit depth = high − 128 + low / 256. For example, high 0x81 (129) and low 0x80 give 1 +
// 128/256 = 1.5, and red 0x7F with green 0x40 gives −1 + 64/256 = −0.75. The pair 255, 255 is the
// only one here that carries no depth.
TEST(DepthEncoding, PixelBytesAndDepthValues) {
    const uint8_t word[] = {0x80, 0x81};  // little-endian 0x8180
    const DepthBytes from16 = converters::depth_bytes(word, 2);
    EXPECT_EQ(from16.high, 0x81);
    EXPECT_EQ(from16.low, 0x80);
    EXPECT_FLOAT_EQ(converters::depth_value(from16), 1.5f);
    const uint8_t bgr[] = {0, 0x40, 0x7F};  // blue, green (low), red (high)
    const DepthBytes from24 = converters::depth_bytes(bgr, 3);
    EXPECT_FLOAT_EQ(converters::depth_value(from24), -1.0f + 0.25f);
    EXPECT_FALSE(converters::carries_depth({255, 255}));
    EXPECT_TRUE(converters::carries_depth({255, 254}));
    EXPECT_FLOAT_EQ(converters::depth_value({255, 254}), 127.0f + 254.0f / 256.0f);
    EXPECT_FLOAT_EQ(converters::depth_value({0, 0}), -128.0f);
}

// The first depth sets both ends, so a range of only negative depths is not pulled towards 0. A
// single value has no extent.
TEST(DepthEncoding, RangeTakesFirstDepthEvenWhenNegative) {
    DepthRange range;
    converters::include_depth(range, -5.0f);
    EXPECT_EQ(range.smallest, -5.0f);
    EXPECT_EQ(range.largest, -5.0f);
    EXPECT_FALSE(converters::has_extent(range));
    converters::include_depth(range, -7.5f);
    converters::include_depth(range, -6.0f);
    EXPECT_EQ(range.smallest, -7.5f);
    EXPECT_EQ(range.largest, -5.0f);
    EXPECT_TRUE(converters::has_extent(range));
}

// The cases fit 255 × (largest − depth) / (largest − smallest), truncated and held within 0..255.
// For example, depth 1/256 gives 255 × 255/256 ≈ 254.0, so 254. Depth 16 would go negative and
// gives 0, and depth −16 gives 255.
TEST(DepthEncoding, GreyLevelsScaleSmallestToWhiteAndTruncate) {
    const DepthRange range{0.0f, 1.0f, true};
    struct Case {
        DepthBytes bytes;
        int grey;
    };
    const Case cases[] = {
        {{0x80, 0x00}, 255},  // 0.0, the smallest
        {{0x81, 0x00}, 0},    // 1.0, the largest
        {{0x80, 0x80}, 127},  // 0.5: 127.5 truncated
        {{0x80, 0x01}, 254},  // just above the smallest
        {{0xFF, 0xFF}, 0},    // no depth
        {{0x90, 0x00}, 0},    // above the range (input changed between passes)
        {{0x70, 0x00}, 255},  // below the range
    };
    for (const Case& c : cases)
        EXPECT_EQ(converters::grey_level(c.bytes, range), c.grey)
            << int(c.bytes.high) << "," << int(c.bytes.low);
}

engine::TARGAFILEHEADER depth_header(uint16_t width, uint16_t height, uint8_t bits) {
    return targa_header(engine::kTargaTrueColor, width, height, bits);
}

class Zdepth : public ConverterTest {
protected:
    // argv0 matches the program name printed in the usage text.
    Zdepth() : ConverterTest(ZDEPTH_PROGRAM, "tools/zdepth", "in.tga", "out.tga") {}
};

TEST_F(Zdepth, ConvertsSixteenBitDepthsWithItsWholeTranscript) {
    engine::TARGAFILEHEADER header = depth_header(2, 2, 16);
    header.id_length = 5;
    header.image_descriptor = 0x28;  // top-down, 8 attribute bits: copied unchanged
    const uint8_t id[] = {'d', 'e', 'p', 't', 'h'};
    // Little-endian pairs that decode to depths 0.0, 1.0, 0.5 and no depth.
    const uint8_t pixels[] = {0x00, 0x80, 0x00, 0x81, 0x80, 0x80, 0xFF, 0xFF};
    const RunResult result = convert(targa_file(header, id, {}, pixels));

    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    // The smallest depth is reported as furthest. Each progress line ends in \r, and 24 spaces
    // then follow before the newline.
    EXPECT_EQ(result.out, kBanner + "Examining file " + in() + "...\n" +
                              "Reading Line 0   \rReading Line 1   \r" + std::string(24, ' ') +
                              "\n" + "\nFurthest value = 0.000000\nClosest value = 1.000000" +
                              converting() + "Converting Line 0   \rConverting Line 1   \r" +
                              std::string(24, ' ') + "\n\nFinished!\n");
    const Bytes written = read_file(out());
    ASSERT_EQ(written.size(), engine::kTargaHeaderSize + 4);
    const engine::TARGAFILEHEADER grey = decode_targa(written);
    EXPECT_EQ(grey.id_length, 0);
    EXPECT_EQ(grey.color_map_type, 0);
    EXPECT_EQ(grey.image_type, 3);
    EXPECT_EQ(grey.width, 2);
    EXPECT_EQ(grey.height, 2);
    EXPECT_EQ(grey.pixel_depth, 8);
    EXPECT_EQ(grey.image_descriptor, 0x28);
    // The output has no image ID, so the pixels start right after the 18-byte header. Depth 0.0
    // gives 255, 1.0 gives 0, 0.5 gives 127, and no depth gives 0.
    EXPECT_EQ(Bytes(written.begin() + 18, written.end()), (Bytes{255, 0, 127, 0}));
}

TEST_F(Zdepth, ConvertsTwentyFourBitDepthsFromRedAndGreen) {
    // red 0x7F green 0x00 = -1.0, red 0x80 green 0x40 = 0.25, red = green = 255 carries no depth.
    const uint8_t pixels[] = {0, 0x00, 0x7F, 0, 0x40, 0x80, 0, 0xFF, 0xFF};
    const RunResult result = convert(targa_file(depth_header(3, 1, 24), {}, {}, pixels));
    EXPECT_EQ(result.exit_status, 0) << result.out;
    EXPECT_NE(result.out.find("\nFurthest value = -1.000000\nClosest value = 0.250000"),
              std::string::npos);
    const Bytes written = read_file(out());
    // −1.0 is the smallest depth and gives 255; 0.25 is the largest and gives 0, as does the pixel
    // with no depth.
    EXPECT_EQ(Bytes(written.begin() + 18, written.end()), (Bytes{255, 0, 0}));
}

TEST_F(Zdepth, LinesWiderThanSixteenKilobytesAreConverted) {
    constexpr uint16_t kWidth = 9001;  // 18002 bytes a line
    Bytes pixels;
    for (size_t x = 0; x < kWidth; ++x)
        pixels.insert(pixels.end(), {0x00, uint8_t(x % 2 ? 0x81 : 0x80)});
    ASSERT_EQ(convert(targa_file(depth_header(kWidth, 1, 16), {}, {}, pixels)).exit_status, 0);
    const Bytes written = read_file(out());
    ASSERT_EQ(written.size(), 18u + kWidth);
    // Even columns hold depth 0.0, which gives 255; odd columns hold 1.0, which gives 0.
    for (size_t x = 0; x < kWidth; ++x) ASSERT_EQ(written[18 + x], x % 2 ? 0 : 255) << x;
}

TEST_F(Zdepth, WrongCommandLinesPrintTheUsageAndFail) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"a.tga"}, {"a.tga", "b.tga", "c"}}) {
        const RunResult result = run_with(args);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, kBanner + kUsage);
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(Zdepth, FilesThatCannotBeOpenedAreNamedOnStandardError) {
    RunResult result = run_with({path("missing.tga"), out()});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "\nCannot open input file '" + path("missing.tga").string() + "'\n");
    EXPECT_EQ(result.out, kBanner + kUsage);
    // Nothing is created when the input cannot be opened.
    EXPECT_FALSE(std::filesystem::exists(out()));

    // A valid input makes the output path the only cause of the second failure.
    write_file(in(), targa_file(depth_header(1, 1, 16), {}, {}, Bytes{0, 0x80}));
    const std::string unwritable = path("no/such/dir.tga").string();
    result = run_with({in(), unwritable});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "\nCannot open output file '" + unwritable + "'\n");
    EXPECT_EQ(result.out, kBanner + kUsage);
}

TEST_F(Zdepth, RefusesInputsThatAreNotDepthEncoded) {
    struct Case {
        const char* what;
        engine::TARGAFILEHEADER header;
        std::string message;
    };
    engine::TARGAFILEHEADER mapped = depth_header(1, 1, 16);
    mapped.color_map_type = 1;  // refused even with image type 2
    engine::TARGAFILEHEADER compressed = depth_header(1, 1, 16);
    compressed.image_type = 10;
    const Case cases[] = {
        {"color map", mapped, "\nERROR: Can't handle image with color map!\n"},
        {"run-length", compressed, "\nERROR: Expecting Type 2 Targa file!\n"},
        {"32-bit", depth_header(1, 1, 32), "\nERROR: Expecting 16 or 24 bit pixels!\n"},
        {"8-bit", depth_header(1, 1, 8), "\nERROR: Expecting 16 or 24 bit pixels!\n"},
    };
    for (const Case& c : cases) {
        // Four zero pixel bytes are enough for a 1×1 image at any of the depths tried.
        const RunResult result = convert(targa_file(c.header, {}, {}, Bytes(4, 0)));
        EXPECT_EQ(result.exit_status, 1) << c.what;
        EXPECT_EQ(result.out, kBanner + c.message) << c.what;
    }
}

TEST_F(Zdepth, ImagesWithoutDepthRangeEndAfterTheFirstPass) {
    // Both pixels have high byte 0x90, that is, depth 16.0 each, so the range has no extent.
    const Bytes same_depth = {0x00, 0x90, 0x00, 0x90};
    const Bytes no_depth = {0xFF, 0xFF, 0xFF, 0xFF};
    for (const Bytes& pixels : {same_depth, no_depth}) {
        const RunResult result = convert(targa_file(depth_header(2, 1, 16), {}, {}, pixels));
        EXPECT_EQ(result.exit_status, 1);
        const std::string ending = "\nCan't find any depth information!";
        ASSERT_GE(result.out.size(), ending.size());
        // Only the end of the transcript is compared, because what comes before depends on the
        // first pass.
        EXPECT_EQ(result.out.substr(result.out.size() - ending.size()), ending);
        EXPECT_FALSE(std::filesystem::exists(out()));
    }
}

TEST_F(Zdepth, BlueInATwentyFourBitImageStopsAtItsLine) {
    // Line 0 is clean, line 1 has blue in its second pixel.
    const uint8_t pixels[] = {0, 0, 0x80, 0, 0, 0x81, 0, 0, 0x80, 1, 0, 0x81};
    const RunResult result = convert(targa_file(depth_header(2, 2, 24), {}, {}, pixels));
    EXPECT_EQ(result.exit_status, 1);
    // The depth range is still reported before the error is printed.
    EXPECT_NE(result.out.find("\nClosest value = 1.000000"), std::string::npos);
    const std::string ending =
        "\nERROR: Detected something on the Blue channel.\n       This probably isn't a depth "
        "encoded image.";
    ASSERT_GE(result.out.size(), ending.size());
    EXPECT_EQ(result.out.substr(result.out.size() - ending.size()), ending);
    EXPECT_FALSE(std::filesystem::exists(out()));  // a half-converted image is dropped
}

TEST_F(Zdepth, TruncatedInputsStopWithTheFileName) {
    engine::TARGAFILEHEADER header = depth_header(2, 2, 16);
    header.id_length = 4;
    const Bytes whole =
        targa_file(header, Bytes(4, 'x'), {}, Bytes{0, 0x80, 0, 0x81, 0, 0x80, 0, 0x81});
    const Cut cuts[] = {{0, "the TARGAFILEHEADER"},
                        {17, "the TARGAFILEHEADER"},
                        {20, "the image ID field"},
                        {23, "line 0"},
                        {29, "line 1"}};
    expect_cuts_reported(whole, cuts);
}

}  // namespace
}  // namespace converters_test
