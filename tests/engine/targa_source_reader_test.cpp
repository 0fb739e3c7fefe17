/*
 * Tests the Targa source reader through a subclass that writes given bytes to a file, opens it and
 * reads depth lines from it. Each test builds a file with make_targa and checks one of three
 * things: the depth values a line yields per channel, the lead-in and padding around the row, or
 * the exact "Source File Error" message for a refused file. Lines are read in sequence, so every
 * check of a different channel opens a new reader.
 */
#include <gtest/gtest.h>

#include "engine/source_reader.h"
#include "image_test_support.h"

using namespace engine;
using namespace engine_test;

namespace {

// Shared by the width and height limit cases and compared as a prefix of the message.
constexpr const char* kTargaTooLarge = "Image too large...\nMax Width = 8191\nMax Height = 32767";

struct OpenSource : OpenedSource {
    // Each call rewrites "s.tga", so every reader opens its own copy of the given bytes.
    bool header(const Bytes& bytes) { return OpenedSource::header(write_file("s.tga", bytes)); }
    using OpenedSource::line;
    // The depth line without lead-in (Dual-Image) for the given channel.
    std::vector<int16_t> line(int16_t channel) {
        Settings settings;
        settings.output_style = kDualImage;
        settings.depth_channel = channel;
        if (!line(settings)) return {};
        // The first source.width overlay entries are the row's depth values. A failed read gives
        // an empty vector, so the comparison shows the failure.
        return std::vector<int16_t>(overlay.begin(), overlay.begin() + source.width);
    }
};

}  // namespace

TEST(TargaSourceReader, TrueColourPixelsGiveTheChosenChannel) {
    struct Case {
        uint8_t depth;
        Bytes pixels;  // two pixels
        std::vector<int16_t> red, green, blue;
    };
    // 16-bit pixels are little-endian 5-5-5 with red highest, so 0x7C00 is red 31 and 0x03E0 is
    // green 31. 24- and 32-bit pixels store blue, green, red (then a fourth byte): bytes 1, 2, 3
    // give red 3, green 2, blue 1.
    const std::vector<Case> cases = {
        {16, {0x00, 0x7C, 0xE0, 0x03}, {31, 0}, {0, 31}, {0, 0}},  // 0x7C00, 0x03E0
        {24, {1, 2, 3, 4, 5, 6}, {3, 6}, {2, 5}, {1, 4}},
        {32, {1, 2, 3, 200, 4, 5, 6, 201}, {3, 6}, {2, 5}, {1, 4}},
    };
    for (const Case& c : cases) {
        // Each channel reads a fresh file: a line reader takes rows in sequence.
        for (int16_t channel = kChannelRed; channel <= kChannelBlue; ++channel) {
            OpenSource s;
            ASSERT_TRUE(s.header(make_targa({targa_header(2, 2, 1, c.depth), {}, {}, c.pixels})))
                << s.host.only_message();
            const auto& expected = channel == kChannelRed     ? c.red
                                   : channel == kChannelGreen ? c.green
                                                              : c.blue;
            EXPECT_EQ(s.line(channel), expected) << int(c.depth) << " bits, channel " << channel;
        }
    }
}

TEST(TargaSourceReader, GreyscaleIgnoresTheChannelAndLeadInRepeatsPixelZero) {
    for (int16_t channel = kChannelRed; channel <= kChannelBlue; ++channel) {
        OpenSource s;
        // Type 3, width 3, height 1, 8 bits: the greyscale value is returned for every channel.
        ASSERT_TRUE(s.header(make_targa({targa_header(3, 3, 1, 8), {}, {}, {7, 200, 255}})));
        EXPECT_EQ(s.line(channel), (std::vector<int16_t>{7, 200, 255}));
        // Without a lead-in, the two positions the depth filter reads past the row repeat the
        // last pixel.
        EXPECT_EQ(s.overlay[3], 255);
        EXPECT_EQ(s.overlay[4], 255);
    }
    OpenSource s;
    ASSERT_TRUE(s.header(make_targa({targa_header(3, 3, 1, 8), {}, {}, {7, 200, 255}})));
    Settings settings;
    settings.pattern_width = 11;  // lead-in of 5
    ASSERT_TRUE(s.line(settings));
    // Pixel 0 appears six times: five lead-in positions and then the pixel itself, followed by 200
    // and 255.
    EXPECT_EQ(std::vector<int16_t>(s.overlay.begin(), s.overlay.begin() + 8),
              (std::vector<int16_t>{7, 7, 7, 7, 7, 7, 200, 255}));
}

TEST(TargaSourceReader, ColourMappedWithImageIdAndEachEntrySize) {
    // A 17-byte image ID as the destination writer leaves it, then a 256-entry map whose entry k
    // is red k, green 255 - k, blue k / 2; pixel 200 must read entry 200, not a negative index.
    for (const uint8_t entry_bits : {uint8_t(16), uint8_t(24), uint8_t(32)}) {
        // Type 1, width 2, height 1, 8-bit indices 200 and 3, after a 17-byte ID of 'x'.
        TargaFixture f{targa_header(1, 2, 1, 8), Bytes(17, 'x'), {}, {200, 3}};
        f.header.id_length = 17;
        f.header.color_map_type = 1;
        f.header.color_map_length = 256;
        f.header.color_map_entry_size = entry_bits;
        for (int k = 0; k < 256; ++k) {
            const uint8_t r = uint8_t(k), g = uint8_t(255 - k), b = uint8_t(k / 2);
            if (entry_bits == 16) {
                // 16-bit entries pack red, green and blue as 5 bits each, red highest, and are
                // stored low byte first.
                const uint16_t v = uint16_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
                f.color_map.insert(f.color_map.end(), {uint8_t(v), uint8_t(v >> 8)});
            } else {
                // 24- and 32-bit entries are stored blue, green, red; a 32-bit entry adds 0xAA as
                // a fourth byte, which is not read as a colour.
                f.color_map.insert(f.color_map.end(), {b, g, r});
                if (entry_bits == 32) f.color_map.push_back(0xAA);
            }
        }
        OpenSource s;
        ASSERT_TRUE(s.header(make_targa(f))) << s.host.only_message();
        // At 16 bits, entry 200 reads red 200 >> 3 = 25, green 55 >> 3 = 6 and blue 100 >> 3 = 12.
        const int shift = entry_bits == 16 ? 3 : 0;  // 16-bit maps keep 5-bit components
        EXPECT_EQ(s.line(kChannelRed),
                  (std::vector<int16_t>{int16_t(200 >> shift), int16_t(3 >> shift)}))
            << int(entry_bits);
        // Columns 1 and 2 of the reader's colour map hold green and blue.
        EXPECT_EQ(s.source.color_map[200][1], (255 - 200) >> shift);
        EXPECT_EQ(s.source.color_map[200][2], 100 >> shift);
    }
}

TEST(TargaSourceReader, RefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        TargaFixture fixture;
        std::size_t keep_bytes;  // 0: whole file
        std::string message;
    };
    auto with = [](auto change) {
        // Type 3, width 4, height 2, 8 bits, with eight pixels of value 9.
        TargaFixture f{targa_header(3, 4, 2, 8), {}, {}, Bytes(8, 9)};
        change(f);
        return f;
    };
    auto mapped = [](auto change) {
        // Type 1, width 4, height 1, with a two-entry 24-bit map of 6 bytes and four pixels of
        // index 1.
        TargaFixture f{targa_header(1, 4, 1, 8), {}, Bytes(6, 0), Bytes(4, 1)};
        f.header.color_map_type = 1;
        f.header.color_map_length = 2;
        f.header.color_map_entry_size = 24;
        change(f);
        return f;
    };
    // The cut sizes fall inside the part named by each message. The 18-byte Targa header ends at
    // 18, so the 2-entry map begins at 18 and 20 cuts it. 30 bytes cuts the 255-byte ID, 17 cuts
    // the header itself, and 13 is shorter than the first check, which reads 14 bytes.
    const std::vector<Case> cases = {
        {"width 8192", with([](TargaFixture& f) { f.header.width = 8192; }), 0, kTargaTooLarge},
        {"height 32768", with([](TargaFixture& f) { f.header.height = 32768; }), 0, kTargaTooLarge},
        {"no pixels", with([](TargaFixture& f) { f.header.height = 0; }), 0,
         "Source image has no pixels (width or height 0)"},
        {"run-length type", with([](TargaFixture& f) { f.header.image_type = 10; }), 0,
         "Targa Source file must be Type 1, 2 or 3"},
        {"short image ID", with([](TargaFixture& f) { f.header.id_length = 255; }), 30,
         "Unable to read Image ID Field"},
        {"map on greyscale", with([](TargaFixture& f) { f.header.color_map_type = 1; }), 0,
         "Can only handle Type 1 color mapping."},
        {"greyscale 16 bits", with([](TargaFixture& f) { f.header.pixel_depth = 16; }), 0,
         "Targa source pixel depth of 16 bits is not supported (8 for Types 1 and 3; 16, 24 or "
         "32 for Type 2)"},
        {"true colour 15 bits", with([](TargaFixture& f) {
             f.header.image_type = 2;
             f.header.pixel_depth = 15;
         }),
         0, "Targa source pixel depth of 15 bits is not supported"},
        {"257 colours", mapped([](TargaFixture& f) { f.header.color_map_length = 257; }), 0,
         "Can't handle more than 256 colors."},
        {"mapped without map", mapped([](TargaFixture& f) { f.header.color_map_type = 0; }), 0,
         "Targa Type 1 source has no color map"},
        {"map entries of 8 bits",
         mapped([](TargaFixture& f) { f.header.color_map_entry_size = 8; }), 0,
         "Targa source color map entries of 8 bits are not supported"},
        {"short map", mapped([](TargaFixture&) {}), 20, "Unable to read source Palette data"},
        {"short header", with([](TargaFixture&) {}), 17, "Unable to read source TARGAFILEHEADER"},
        {"shorter than 14", with([](TargaFixture&) {}), 13,
         "Unable to read source BITMAPFILEHEADER"},
    };
    for (const Case& c : cases) {
        Bytes bytes = make_targa(c.fixture);
        if (c.keep_bytes != 0) bytes.resize(c.keep_bytes);
        OpenSource s;
        EXPECT_FALSE(s.header(bytes)) << c.name;
        ASSERT_EQ(s.host.messages.size(), 1u) << c.name;
        // Compared as a prefix, because some messages continue past the part tested.
        EXPECT_EQ(s.host.messages[0].text.substr(0, c.message.size()), c.message) << c.name;
        EXPECT_EQ(s.host.messages[0].caption, "Source File Error") << c.name;
    }
}

TEST(TargaSourceReader, WidestThirtyTwoBitRowFitsAndATruncatedRowFails) {
    OpenSource s;
    // 8191 pixels of 4 bytes each, the widest row the reader accepts at 32 bits.
    Bytes pixels(8191 * 4, 0);
    // In a 32-bit pixel, byte 2 is red.
    pixels[8190 * 4 + 2] = 77;  // red of the last pixel
    ASSERT_TRUE(s.header(make_targa({targa_header(2, 8191, 2, 32), {}, {}, pixels})));
    Settings settings;
    settings.pattern_width = kMaxPatternWidth;
    ASSERT_TRUE(s.line(settings));
    // The test expects the lead-in at kMaxPatternWidth to fill 1500 positions, so the last pixel
    // lands at 1500 + 8190.
    EXPECT_EQ(s.overlay[1500 + 8190], 77);
    // The header declares height 2 but only one row was written, so reading the second line fails.
    EXPECT_FALSE(s.line(settings));
    EXPECT_EQ(s.host.only_message(), "Unable to read source image line");
}
