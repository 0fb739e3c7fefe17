/*
 * Checks the BMP branch of the source reader through OpenedSource. header() opens and validates a
 * file that make_bmp builds and write_file saves. Each later line() call fills overlay with one
 * row of palette depths under the given Settings. Tests build fixtures with ramp_bmp and change
 * single header fields, then compare either the depths in overlay or the single message the host
 * records on refusal. Calls go header first, then line once per row, and a reader that has
 * consumed its rows is not reused.
 */
#include <gtest/gtest.h>

#include "engine/source_reader.h"
#include "image_test_support.h"

using namespace engine;
using namespace engine_test;

namespace {

// Shared by all four size refusals, so a negative (top-to-bottom) height gets the same message as
// an oversized image.
constexpr const char* kBmpTooLarge = "Image to large...\nMax Width = 8191\nMax Height = 32767";

using OpenSource = OpenedSource;

// A 16-colour drawing whose pixel x has palette index x % 16.
BmpFixture ramp_bmp(int width, int height) {
    BmpFixture f;
    f.width = width;
    f.height = height;
    f.palette = standard_16_palette();
    for (int y = 0; y < height; ++y) {
        std::vector<uint8_t> row;
        // The index is (x + y) % 16, so each row starts one index later than the row before it;
        // row y's first pixel has index y % 16, which the lead-in checks rely on.
        for (int x = 0; x < width; ++x) row.push_back(uint8_t((x + y) % 16));
        f.rows.push_back(row);
    }
    return f;
}

}  // namespace

// Depth follows the colour, not the palette slot: each depth is 16 times the colour's place in the
// standard order. After the reversal, slot 3 holds colour 12 and gets 192, and slot 14 holds
// colour 1 and gets 16.
TEST(BmpSourceReader, StandardColoursGiveTheirDepthsWhateverThePaletteOrder) {
    BmpFixture f = ramp_bmp(16, 1);
    std::reverse(f.palette.begin(), f.palette.end());  // index i now holds colour 15 - i
    OpenSource s;
    ASSERT_TRUE(s.header(write_file("s.bmp", make_bmp(f)))) << s.host.only_message();
    EXPECT_EQ(s.source.format, SourceFormat::Bmp);
    EXPECT_EQ(s.source.width, 16);
    EXPECT_EQ(s.source.palette_depth[15], 0);   // black
    EXPECT_EQ(s.source.palette_depth[8], 112);  // dark grey
    EXPECT_EQ(s.source.palette_depth[7], 128);  // light grey
    EXPECT_EQ(s.source.palette_depth[0], 240);  // white
    EXPECT_EQ(s.source.palette_depth[14], 16);  // dark red
    EXPECT_EQ(s.source.palette_depth[3], 192);  // blue
}

// With the default pattern width of 60, the reader puts 30 entries before the pixels, each equal
// to the depth of the row's first pixel. The dual-image style writes no lead-in, so pixel x lands
// at overlay[x].
TEST(BmpSourceReader, LineHasHalfPatternLeadInThenPixelsInFileOrder) {
    BmpFixture f = ramp_bmp(100, 2);
    OpenSource s;
    ASSERT_TRUE(s.header(write_file("s.bmp", make_bmp(f))));
    Settings settings;  // pattern width 60
    const std::array<int, 16> depth{0,   16,  32,  48,  64,  80,  96,  112,
                                    128, 144, 160, 176, 192, 208, 224, 240};
    for (int y = 0; y < 2; ++y) {
        ASSERT_TRUE(s.line(settings));
        // Row y's first pixel has index y % 16, so the lead-in repeats that depth.
        for (int i = 0; i < 30; ++i) ASSERT_EQ(s.overlay[i], depth[y % 16]) << i;
        for (int x = 0; x < 100; ++x) ASSERT_EQ(s.overlay[30 + x], depth[(x + y) % 16]) << x;
    }
    Settings dual;
    dual.output_style = kDualImage;
    // A second reader is opened because s has already consumed both rows.
    OpenSource d;
    ASSERT_TRUE(d.header(write_file("d.bmp", make_bmp(f))));
    ASSERT_TRUE(d.line(dual));
    for (int x = 0; x < 100; ++x) ASSERT_EQ(d.overlay[x], depth[x % 16]) << x;
}

// The fixture has only four palette entries (clr_used 4), a 124-byte info header and 10 spare
// bytes before the pixels, so the reader must take the palette length and pixel offset from header
// fields. Indices 0 to 3 map to the first four depths, 0 to 48.
TEST(BmpSourceReader, ReadsByHeaderFieldsSmallPaletteGapAndLongerInfoHeader) {
    BmpFixture f = ramp_bmp(8, 1);
    f.rows = {{0, 1, 2, 3, 0, 1, 2, 3}};
    f.palette.resize(4);
    f.clr_used = 4;
    f.info_size = 124;
    f.gap = 10;
    OpenSource s;
    ASSERT_TRUE(s.header(write_file("s.bmp", make_bmp(f)))) << s.host.only_message();
    Settings dual;
    dual.output_style = kDualImage;
    ASSERT_TRUE(s.line(dual));
    EXPECT_EQ(std::vector<int16_t>(s.overlay.begin(), s.overlay.begin() + 8),
              (std::vector<int16_t>{0, 16, 32, 48, 0, 16, 32, 48}));
}

// Each case must make header() fail with exactly one stop-icon message captioned Source File
// Error. Only the start of the message is compared, so the palette message can carry more text.
// The low 16 bits of width 65556 are 20, a legal width, so that case fails only if the whole field
// is checked.
TEST(BmpSourceReader, RefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        BmpFixture fixture;
        std::size_t keep_bytes;  // 0: whole file
        std::string message;
    };
    auto with = [](auto change) {
        BmpFixture f = ramp_bmp(20, 2);
        change(f);
        return f;
    };
    const std::string long_palette_start = "Unable to use this source palette.  Suggest";
    const std::vector<Case> cases = {
        {"width 8192", with([](BmpFixture& f) { f.width = 8192; }), 0, kBmpTooLarge},
        {"height 32768", with([](BmpFixture& f) { f.height = 32768; }), 0, kBmpTooLarge},
        {"top to bottom", with([](BmpFixture& f) { f.height = -2; }), 0, kBmpTooLarge},
        {"width past 16 bits", with([](BmpFixture& f) { f.width = 65536 + 20; }), 0, kBmpTooLarge},
        {"no pixels", with([](BmpFixture& f) { f.width = 0; }), 0,
         "Source image has no pixels (width or height 0)"},
        {"256 colours", with([](BmpFixture& f) { f.bits = 8; }), 0, "Source file must be 16-color"},
        {"compressed", with([](BmpFixture& f) { f.compression = 2; }), 0,
         "Source file must be uncompressed"},
        {"core header", with([](BmpFixture& f) { f.info_size = 12; }), 0,
         "Source file has an unsupported BITMAPINFOHEADER size"},
        {"too many colours", with([](BmpFixture& f) { f.clr_used = 17; }), 0,
         "Source palette has more than 16 colors"},
        {"offset inside header", with([](BmpFixture& f) { f.off_bits = 100; }), 0,
         "Source file's pixel data offset lies inside its header"},
        {"unknown colour", with([](BmpFixture& f) {
             // Puts a colour outside the standard set into slot 5, which the reader refuses.
             f.palette[5] = {64, 0, 0, 0};
         }),
         0, long_palette_start},
        {"short file header", ramp_bmp(20, 2), 13, "Unable to read source BITMAPFILEHEADER"},
        {"short info header", ramp_bmp(20, 2), 53, "Unable to read source BITMAPINFOHEADER"},
        {"short palette", ramp_bmp(20, 2), 117, "Unable to read source palette"},
    };
    for (const Case& c : cases) {
        Bytes bytes = make_bmp(c.fixture);
        // keep_bytes cuts the file just short of each structure: 13 is one short of the 14-byte
        // file header, 53 one short of 14 + 40, and 117 one short of 54 + 16 × 4 palette bytes.
        if (c.keep_bytes != 0) bytes.resize(c.keep_bytes);
        OpenSource s;
        EXPECT_FALSE(s.header(write_file("s.bmp", bytes))) << c.name;
        ASSERT_EQ(s.host.messages.size(), 1u) << c.name;
        EXPECT_EQ(s.host.messages[0].text.substr(0, c.message.size()), c.message) << c.name;
        EXPECT_EQ(s.host.messages[0].caption, "Source File Error");
        EXPECT_EQ(s.host.messages[0].icon, MessageIcon::Stop);
    }
}

TEST(BmpSourceReader, LimitsAreAcceptedAtTheEdge) {
    BmpFixture f = ramp_bmp(8191, 1);
    f.height = 32767;  // the header alone is read here
    OpenSource s;
    ASSERT_TRUE(s.header(write_file("s.bmp", make_bmp(f)))) << s.host.only_message();
    Settings settings;
    // At the widest pattern the lead-in is 1500 entries, half of it, so pixel 8190 sits at
    // overlay[9690]; 8190 % 16 = 14, which gives depth 224.
    settings.pattern_width = kMaxPatternWidth;
    ASSERT_TRUE(s.line(settings));
    EXPECT_EQ(s.overlay[1500 + 8190], 224);  // pixel 8190 has index 14, cyan
}

// Dropping the last byte leaves the first row read whole but the second one byte short, so the
// first line() succeeds and the second fails with one message.
TEST(BmpSourceReader, TruncatedRowAndMissingFileAreReported) {
    Bytes bytes = make_bmp(ramp_bmp(20, 2));
    bytes.resize(bytes.size() - 1);
    OpenSource s;
    ASSERT_TRUE(s.header(write_file("s.bmp", bytes)));
    Settings settings;
    EXPECT_TRUE(s.line(settings));
    EXPECT_FALSE(s.line(settings));
    EXPECT_EQ(s.host.only_message(), "Unable to read source image line");

    OpenSource missing;
    // A path that does not exist fails at open, before any header check.
    EXPECT_FALSE(missing.header(scratch_path("absent.bmp")));
    EXPECT_EQ(missing.host.only_message(), "Unable to open source file");
}
