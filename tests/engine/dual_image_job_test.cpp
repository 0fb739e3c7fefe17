// The whole job in the Dual-Image Stereogram style: source, background and destination files.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job.h"
#include "engine/shift_table.h"
#include "image_test_support.h"

using namespace engine;
using namespace engine_test;

namespace {

// The background width doubles as the pattern width: the tests build their shift tables with
// `pattern_width` set to it, so a level stretch of depth v repeats every 37 - shifts[v] pixels.
constexpr int kSourceWidth = 240, kSourceHeight = 12;
constexpr int kBackgroundWidth = 37, kBackgroundHeight = 5;

// Depth: a flat far plane with a raised block in the middle of the lines 3-8.
uint8_t depth_at(int x, int y) { return (y >= 3 && y < 9 && x >= 90 && x < 150) ? 255 : 0; }

// Grey 8-bit Targa of the depth map. Descriptor 0x20 (Targa's top-left origin bit) makes row y of
// the file line y of `depth_at`, and the first test expects the destination to copy this
// descriptor.
std::string block_source() {
    TargaFixture f{targa_header(kTargaGreyscale, kSourceWidth, kSourceHeight, 8), {}, {}, {}};
    f.header.image_descriptor = 0x20;
    for (int y = 0; y < kSourceHeight; ++y)
        for (int x = 0; x < kSourceWidth; ++x) f.pixels.push_back(depth_at(x, y));
    // `write_file` gives back the path that the job is then run on.
    return write_file("source.tga", make_targa(f));
}

// A true-colour background whose pixel (c, r) is red c, green 10 r, blue 77: every output pixel
// tells which background column and row it came from.
std::string true_color_background(int width = kBackgroundWidth) {
    // Targa true colour stores each pixel as blue, green, red, so the three bytes pushed are blue
    // 77, green 10 r, red c. With r < 5 and c < 37 every value fits a byte. The width parameter
    // lets the error test ask for a background that is too narrow.
    TargaFixture f{
        targa_header(kTargaTrueColor, uint16_t(width), kBackgroundHeight, 24), {}, {}, {}};
    for (int r = 0; r < kBackgroundHeight; ++r)
        for (int c = 0; c < width; ++c)
            f.pixels.insert(f.pixels.end(), {77, uint8_t(10 * r), uint8_t(c)});
    return write_file("background.tga", make_targa(f));
}

// Fixture for one whole Dual-Image job; `run` may be called several times per test, and `host`
// gathers the messages of every run until it is cleared.
struct DualJob : ::testing::Test {
    RecordingHost host;
    Settings settings;
    EngineState engine;
    JobPaths paths;

    // Every test here runs in the Dual-Image style, set before any `run`.
    void SetUp() override { settings.output_style = kDualImage; }
    int16_t run(const std::string& source, const std::string& background,
                const std::string& destination) {
        paths = {source, destination, background, ""};
        // The destination's format follows its extension: ".tga" gives a Targa, anything else a
        // BMP.
        settings.destination_is_targa = destination.ends_with(".tga");
        // The tests treat 1 as success and 0 as a stopped job.
        return run_job(host, settings, engine, paths);
    }
};

}  // namespace

TEST_F(DualJob, TrueColourBackgroundGivesTheHiddenBlock) {
    const std::string destination = scratch_path("dual.tga");
    ASSERT_EQ(run(block_source(), true_color_background(), destination), 1) << host.only_message();
    const Bytes file = read_file(destination);
    // 18-byte Targa header, then a 17-byte field before the pixels (the ID field, as
    // `destination_pixel` reads byte 0).
    const std::size_t pixels_at = 18 + 17;
    // 240 × 12 pixels × 3 bytes is 8640, so the file must be 8675 bytes.
    ASSERT_EQ(file.size(), pixels_at + std::size_t(kSourceWidth) * kSourceHeight * 3);
    EXPECT_EQ(file[1], 0);  // no colour map, like the background
    // Type 2 is uncompressed true colour, and byte 16 gives 24 bits per pixel, both like the
    // background.
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[16], 24);
    EXPECT_EQ(file[17], 0x20);  // the source's descriptor

    Settings shifts_settings = settings;
    shifts_settings.pattern_width = kBackgroundWidth;
    const ShiftTable shifts = build_shift_table(shifts_settings);
    // A larger shift for depth 255 gives the raised block a shorter separation than the far plane.
    ASSERT_LT(shifts[0], shifts[255]);  // the block does stand out
    for (int y = 0; y < kSourceHeight; ++y) {
        // Rows are read top first, which the 0x20 descriptor makes match line y of the source.
        const uint8_t* row = file.data() + pixels_at + std::size_t(y) * kSourceWidth * 3;
        for (int x = 0; x < kSourceWidth; ++x) {
            const uint8_t* pixel = row + 3 * x;
            // Blue is 77 in every background pixel, so each output pixel must come from the
            // background.
            ASSERT_EQ(pixel[0], 77);
            ASSERT_EQ(pixel[1], 10 * (y % kBackgroundHeight)) << "row of line " << y;
            // Red is the background column, which must lie in 0..36.
            ASSERT_LT(pixel[2], kBackgroundWidth);
            // Where the depth stays level, the pixel repeats the one a separation to its left.
            const int separation = kBackgroundWidth - shifts[depth_at(x, y)];
            const int left = x - separation;
            // A pixel is checked only if every pixel from `left` to x has its depth; stretches
            // that start before column 0 or cross the block's edge are skipped.
            bool level = left >= 0;
            for (int i = std::max(left, 0); level && i <= x; ++i)
                level = depth_at(i, y) == depth_at(x, y);
            if (level) {
                // Equal red bytes mean both pixels took the same background column.
                ASSERT_EQ(pixel[2], row[3 * left + 2]) << "x " << x << " y " << y;
            }
        }
    }
}

namespace {

constexpr int kKindWidth = 23, kKindHeight = 4;

// A background of every accepted kind, kKindWidth × kKindHeight, of varied pixels.
std::vector<std::pair<std::string, Bytes>> every_background_kind() {
    std::vector<std::pair<std::string, Bytes>> kinds;
    // Index pattern (5c + r) mod colours. For c = 3, r = 1 it is 16 mod 2 = 0 at 1 bit, 0 at 4
    // bits and 16 at 8 bits.
    auto value = [](int c, int r, int colours) { return uint8_t((c * 5 + r) % colours); };
    for (const int bits : {1, 4, 8}) {
        BmpFixture f;
        f.width = kKindWidth;
        f.height = kKindHeight;
        f.bits = uint16_t(bits);
        // A full palette for each bit depth: 2, 16 or 256 entries.
        for (int i = 0; i < (1 << bits); ++i)
            f.palette.push_back({uint8_t(i), uint8_t(3 * i), 9, 0});
        for (int r = 0; r < kKindHeight; ++r) {
            std::vector<uint8_t> row;
            for (int c = 0; c < kKindWidth; ++c) row.push_back(value(c, r, 1 << bits));
            f.rows.push_back(row);
        }
        kinds.emplace_back("BMP " + std::to_string(bits), make_bmp(f));
    }
    for (const uint8_t entry_bits : {uint8_t(16), uint8_t(24), uint8_t(32)}) {
        // Colour-mapped Targa with 40 map entries of 16, 24 or 32 bits. Every byte of the map is
        // 0x5A, so only the indices vary, and indices below 40 stay inside the map.
        TargaFixture f{targa_header(kTargaColorMapped, kKindWidth, kKindHeight, 8), {}, {}, {}};
        f.header.color_map_type = 1;
        f.header.color_map_length = 40;
        f.header.color_map_entry_size = entry_bits;
        // 40 entries × entry_bits / 8 bytes, e.g. 80 bytes for 16-bit entries.
        f.color_map.resize(40u * entry_bits / 8, 0x5A);
        for (int r = 0; r < kKindHeight; ++r)
            for (int c = 0; c < kKindWidth; ++c) f.pixels.push_back(value(c, r, 40));
        kinds.emplace_back("Targa 1, map of " + std::to_string(entry_bits), make_targa(f));
    }
    for (const uint8_t depth : {uint8_t(16), uint8_t(24), uint8_t(32)}) {
        TargaFixture f{targa_header(kTargaTrueColor, kKindWidth, kKindHeight, depth), {}, {}, {}};
        for (int r = 0; r < kKindHeight; ++r)
            for (int c = 0; c < kKindWidth; ++c)
                for (int b = 0; b < depth / 8; ++b) f.pixels.push_back(uint8_t(c * 11 + r * 3 + b));
        kinds.emplace_back("Targa 2, " + std::to_string(depth) + " bits", make_targa(f));
    }
    TargaFixture grey{targa_header(kTargaGreyscale, kKindWidth, kKindHeight, 8), {}, {}, {}};
    for (int r = 0; r < kKindHeight; ++r)
        for (int c = 0; c < kKindWidth; ++c) grey.pixels.push_back(uint8_t(c * 9 + r));
    kinds.emplace_back("Targa 3", make_targa(grey));
    // Ten kinds. Names start with "BMP" or "Targa", and the test picks the destination's format
    // from that prefix.
    return kinds;
}

// Pixel (x, y) of a destination, as the bytes (or the nibble) that hold it.
uint32_t destination_pixel(const Bytes& file, bool targa, int width, int x, int y) {
    // For a Targa, the pixels start after the 18-byte header, the ID field of `file[0]` bytes and
    // the colour map (length at offset 5 times entry bits at byte 7, over 8). Each pixel's bytes
    // are joined little-endian into one value.
    if (targa) {
        const std::size_t bytes_per_pixel = file[16] / 8;
        const std::size_t start = 18 + file[0] + std::size_t(u16_at(file, 5)) * (file[7] / 8);
        const std::size_t at = start + (std::size_t(y) * width + x) * bytes_per_pixel;
        uint32_t value = 0;
        for (std::size_t b = 0; b < bytes_per_pixel; ++b)
            value |= uint32_t(file.at(at + b)) << (8 * b);
        return value;
    }
    // For a BMP, the bit count is at offset 28 and the pixel data offset at 10. Each row takes
    // `bmp_row_bytes`, padding included.
    const uint16_t bits = u16_at(file, 28);
    const std::size_t at = u32_at(file, 10) + std::size_t(y) * bmp_row_bytes(uint32_t(width), bits);
    if (bits == 4) {
        const uint8_t byte = file.at(at + std::size_t(x) / 2);
        // Even x is in the high nibble, odd x in the low.
        return x % 2 ? byte & 15 : byte >> 4;
    }
    return file.at(at + std::size_t(x));
}

}  // namespace

TEST_F(DualJob, EveryBackgroundKindRepeatsEachPixelOneSeparationLeftWhereTheDepthIsLevel) {
    Settings shifts_settings = settings;
    shifts_settings.pattern_width = kKindWidth;
    const ShiftTable shifts = build_shift_table(shifts_settings);
    const std::string source = block_source();
    for (const auto& [name, background] : every_background_kind()) {
        // The destination takes the background's format, since a job stops when the two differ
        // (last test).
        const bool targa = name.starts_with("Targa");
        const std::string destination = scratch_path(targa ? "kind.tga" : "kind.bmp");
        // Clearing keeps `only_message` to this kind's messages.
        host.messages.clear();
        ASSERT_EQ(
            run(source, write_file(targa ? "kind_bg.tga" : "kind_bg.bmp", background), destination),
            1)
            << name << ": " << host.only_message();
        const Bytes file = read_file(destination);
        int repeats = 0, differences = 0;
        for (int y = 0; y < kSourceHeight; ++y) {
            for (int x = 0; x < kSourceWidth; ++x) {
                const uint32_t pixel = destination_pixel(file, targa, kSourceWidth, x, y);
                // Difference from the left neighbour; at x = 0 the pixel is compared with itself
                // and adds nothing.
                differences +=
                    pixel != destination_pixel(file, targa, kSourceWidth, std::max(x - 1, 0), y);
                const int left = x - (kKindWidth - shifts[depth_at(x, y)]);
                bool level = left >= 0;
                for (int i = std::max(left, 0); level && i <= x; ++i)
                    level = depth_at(i, y) == depth_at(x, y);
                if (!level) continue;
                ASSERT_EQ(pixel, destination_pixel(file, targa, kSourceWidth, left, y))
                    << name << ": x " << x << " y " << y;
                ++repeats;
            }
        }
        // More than 1440 of the 2880 pixels must have been checked for a repeat.
        EXPECT_GT(repeats, kSourceWidth * kSourceHeight / 2) << name;
        // More than 720 neighbour differences: a single-colour destination would pass every repeat
        // check trivially.
        EXPECT_GT(differences, kSourceWidth * kSourceHeight / 4) << name;  // not a plain picture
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
    ASSERT_EQ(run(write_file("s.bmp", make_bmp(source)), write_file("b.bmp", make_bmp(background)),
                  destination),
              1)
        << host.only_message();
    const Bytes file = read_file(destination);
    EXPECT_EQ(u16_at(file, 28), 4);
    // 118 is 14 bytes of file header, 40 of info header and 16 palette entries of 4 bytes.
    EXPECT_EQ(u32_at(file, 10), 118u);
    // A 50-pixel 4-bit row is 25 bytes, padded to 28; two rows make 56.
    ASSERT_EQ(file.size(), 118u + 2 * 28);
    // A flat line: pixel x shows background column (11 - x mod 12), that is value 12 - x mod 12.
    for (int x = 0; x < 50; ++x) {
        const uint8_t byte = file[118 + std::size_t(x) / 2];
        // x = 0 gives column 11, value 12; x = 13 gives 13 mod 12 = 1, column 10, value 11.
        EXPECT_EQ((x % 2) ? (byte & 15) : (byte >> 4), 12 - x % 12) << x;
    }
}

TEST_F(DualJob, UnusableBackgroundStopsTheJobBeforeTheDestinationIsMade) {
    struct Case {
        std::string background;
        std::string message;
    };
    // A missing file and a 9-pixel width (one below the stated minimum of 10) must each fail the
    // same way.
    for (const Case& c :
         {Case{scratch_path("absent.tga"), "Unable to open background file"},
          Case{true_color_background(9), "Background width must be between 10 and 3000"}}) {
        host.messages.clear();
        const std::string destination = scratch_path("never.tga");
        EXPECT_EQ(run(block_source(), c.background, destination), 0);
        // A specific message under "Background File Error", then a general one.
        ASSERT_EQ(host.messages.size(), 2u) << c.message;
        EXPECT_EQ(host.messages[0].caption + ": " + host.messages[0].text,
                  "Background File Error: " + c.message);
        EXPECT_EQ(host.messages[1].caption + ": " + host.messages[1].text,
                  "Error Message: Error trying to read Background File");
        // The job stops before the destination file is created.
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
}

TEST_F(DualJob, DestinationOfAnotherTypeLeavesAnExistingFileAsItWas) {
    // A BMP destination paired with a true-colour Targa background, whose earlier content must
    // survive the refusal.
    const std::string destination = write_file("kept.bmp", Bytes{'k', 'e', 'p', 't'});
    EXPECT_EQ(run(block_source(), true_color_background(), destination), 0);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, "Destination file must be same type as Background.");
    EXPECT_EQ(host.messages[1].text, "Error trying to write to Destination File");
    // The four bytes remain, so the type check comes before the destination is opened for writing.
    EXPECT_EQ(read_file(destination), (Bytes{'k', 'e', 'p', 't'}));
}
