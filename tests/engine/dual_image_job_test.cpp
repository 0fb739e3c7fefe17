// The whole job in the Dual-Image Stereogram style: source, background and destination files.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job.h"
#include "engine/shift_table.h"
#include "image_test_support.h"

using namespace engine;
using namespace engine_test;

namespace {

constexpr int kSourceWidth = 240, kSourceHeight = 12;
constexpr int kBackgroundWidth = 37, kBackgroundHeight = 5;

// Depth: a flat far plane with a raised block in the middle of the lines 3-8.
uint8_t depth_at(int x, int y) { return (y >= 3 && y < 9 && x >= 90 && x < 150) ? 255 : 0; }

std::string block_source() {
    TargaFixture f{targa_header(kTargaGreyscale, kSourceWidth, kSourceHeight, 8), {}, {}, {}};
    f.header.image_descriptor = 0x20;
    for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x) f.pixels.push_back(depth_at(x, y));
    return write_file("source.tga", make_targa(f));
}

// A true-colour background whose pixel (c, r) is red c, green 10 r, blue 77: every output pixel
// tells which background column and row it came from.
std::string true_color_background(int width = kBackgroundWidth) {
    TargaFixture f{targa_header(kTargaTrueColor, uint16_t(width), kBackgroundHeight, 24), {}, {}, {}};
    for (int r = 0; r < kBackgroundHeight; ++r)
        for (int c = 0; c < width; ++c) f.pixels.insert(f.pixels.end(), {77, uint8_t(10 * r), uint8_t(c)});
    return write_file("background.tga", make_targa(f));
}

struct DualJob : ::testing::Test {
    RecordingHost host;
    Settings settings;
    EngineState engine;
    JobPaths paths;

    void SetUp() override { settings.output_style = kDualImage; }
    int16_t run(const std::string& source, const std::string& background, const std::string& destination) {
        paths = {source, destination, background, ""};
        settings.destination_is_targa = destination.ends_with(".tga");
        return run_job(host, settings, engine, paths);
    }
};

}  // namespace

TEST_F(DualJob, TrueColourBackgroundGivesTheHiddenBlock) {
    const std::string destination = scratch_path("dual.tga");
    ASSERT_EQ(run(block_source(), true_color_background(), destination), 1) << host.only_message();
    const Bytes file = read_file(destination);
    const std::size_t pixels_at = 18 + 17;
    ASSERT_EQ(file.size(), pixels_at + std::size_t(kSourceWidth) * kSourceHeight * 3);
    EXPECT_EQ(file[1], 0);   // no colour map, like the background
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], 24);
    EXPECT_EQ(file[17], 0x20);  // the source's descriptor

    Settings shifts_settings = settings;
    shifts_settings.pattern_width = kBackgroundWidth;
    const ShiftTable shifts = build_shift_table(shifts_settings);
    ASSERT_LT(shifts[0], shifts[255]);  // the block does stand out
    for (int y = 0; y < kSourceHeight; ++y) {
        const uint8_t* row = file.data() + pixels_at + std::size_t(y) * kSourceWidth * 3;
        for (int x = 0; x < kSourceWidth; ++x) {
            const uint8_t* pixel = row + 3 * x;
            ASSERT_EQ(pixel[0], 77);
            ASSERT_EQ(pixel[1], 10 * (y % kBackgroundHeight)) << "row of line " << y;
            ASSERT_LT(pixel[2], kBackgroundWidth);
            // Where the depth stays level, the pixel repeats the one a separation to its left.
            const int separation = kBackgroundWidth - shifts[depth_at(x, y)];
            const int left = x - separation;
            bool level = left >= 0;
            for (int i = std::max(left, 0); level && i <= x; ++i) level = depth_at(i, y) == depth_at(x, y);
            if (level) {
                ASSERT_EQ(pixel[2], row[3 * left + 2]) << "x " << x << " y " << y;
            }
        }
    }
}

TEST_F(DualJob, BmpSourceAndSixteenColourBackgroundGiveAFourBitBmp) {
    BmpFixture source;
    source.width = 50;
    source.height = 2;
    source.palette = standard_16_palette();
    source.rows = {std::vector<uint8_t>(50, 0), std::vector<uint8_t>(50, 15)};
    BmpFixture background;
    background.width = 12;
    background.height = 1;
    background.palette = standard_16_palette();
    background.rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    const std::string destination = scratch_path("dual.bmp");
    ASSERT_EQ(run(write_file("s.bmp", make_bmp(source)), write_file("b.bmp", make_bmp(background)), destination), 1)
        << host.only_message();
    const Bytes file = read_file(destination);
    EXPECT_EQ(u16_at(file, 28), 4);
    EXPECT_EQ(u32_at(file, 10), 118u);
    ASSERT_EQ(file.size(), 118u + 2 * 28);
    // A flat line: pixel x shows background column (11 - x mod 12), that is value 12 - x mod 12.
    for (int x = 0; x < 50; ++x) {
        const uint8_t byte = file[118 + std::size_t(x) / 2];
        EXPECT_EQ((x % 2) ? (byte & 15) : (byte >> 4), 12 - x % 12) << x;
    }
}

TEST_F(DualJob, UnusableBackgroundStopsTheJobBeforeTheDestinationIsMade) {
    struct Case {
        std::string background;
        std::string message;
    };
    for (const Case& c : {Case{scratch_path("absent.tga"), "Unable to open background file"},
                          Case{true_color_background(9), "Background width must be between 10 and 3000"}}) {
        host.messages.clear();
        const std::string destination = scratch_path("never.tga");
        EXPECT_EQ(run(block_source(), c.background, destination), 0);
        ASSERT_EQ(host.messages.size(), 2u) << c.message;
        EXPECT_EQ(host.messages[0].caption + ": " + host.messages[0].text, "Background File Error: " + c.message);
        EXPECT_EQ(host.messages[1].caption + ": " + host.messages[1].text,
                  "Error Message: Error trying to read Background File");
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
}
