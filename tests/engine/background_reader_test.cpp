/*
 * Checks the background reader on uncompressed BMP with 1, 4 and 8 bits per pixel, and on Targa
 * types 1, 2 and 3. Each Kind pairs a file built by the fixture helpers with the value expected at
 * every pixel: a palette index for mapped and grey files, or 0xRRGGBB for true colour.
 * OpenBackground runs the required order: write the bytes to a file, call open_background, then
 * let read_background_header fill a BackgroundImage. After that, read_background_row can fetch any
 * line. Each refused file must leave exactly one message in the RecordingHost, captioned
 * "Background File Error".
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/background_reader.h"
#include "engine/working_blocks.h"
#include "image_test_support.h"

using namespace engine;
using namespace engine_test;

namespace {

// Twelve columns lies inside the accepted width range of 10 to 3000. Three rows let line numbers
// above 2 show the wrap back to the first row.
constexpr int kWidth = 12, kHeight = 3;

// Palette index (or grey level) of background pixel x of file row y.
uint8_t index_at(int x, int y, int colours) { return uint8_t((x + 3 * y) % colours); }

// 8-bit red, green, blue of palette entry (or true-colour value) i.
uint32_t rgb_of(int i) {
    // Red is i * 8, green 255 - i * 8 and blue i * 4, so i = 3 gives 0x18E70C. Each component fits
    // in a byte only for i up to 31, and the palette check below compares only entries under 20.
    return uint32_t(i * 8) << 16 | uint32_t(255 - i * 8) << 8 | uint32_t(i * 4);
}

std::vector<RGBQUAD> palette_of(int entries) {
    std::vector<RGBQUAD> palette;
    for (int i = 0; i < entries; ++i) {
        const uint32_t c = rgb_of(i);
        // RGBQUAD stores blue, green, red, then a reserved byte.
        palette.push_back({uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0});
    }
    return palette;
}

// Appends colour c in a Targa layout of `bits` bits; 16-bit values keep 5 bits per component.
void append_targa_color(Bytes& out, uint32_t c, int bits) {
    // Targa stores true colour as blue, green, red, with an extra byte of 0x80 at 32 bits. At 16
    // bits the top five bits of each component pack as r << 10 | g << 5 | b, low byte first:
    // 0x18E70C becomes 3 << 10 | 28 << 5 | 1 = 0x0F81, written as 81 0F.
    const uint8_t r = uint8_t(c >> 16), g = uint8_t(c >> 8), b = uint8_t(c);
    if (bits == 16) {
        const uint16_t v = uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
        out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)});
    } else {
        out.insert(out.end(), {b, g, r});
        if (bits == 32) out.push_back(0x80);
    }
}

// What a 16-bit layout keeps of colour c, widened back to 8 bits.
uint32_t through_16_bits(uint32_t c) {
    // Keeps the top five bits of each component and widens them with expand_5_to_8_bits, so the
    // expected colour carries the loss a 16-bit file imposes.
    auto keep = [](uint32_t v) { return uint32_t(expand_5_to_8_bits(uint8_t((v & 0xFF) >> 3))); };
    return keep(c >> 16) << 16 | keep(c >> 8) << 8 | keep(c);
}

struct Kind {
    std::string name;
    Bytes file;
    int colours;  // palette entries used for the pixel values, or 0 for true colour
    // Gives the value read_background_row must return for column x of file row y.
    std::function<uint32_t(int x, int y)> expected;
};

Kind bmp_kind(int bits) {
    // Bits 1, 4 and 8 give 2, 16 and 256 palette entries. index_at taken modulo that count keeps
    // every pixel's index inside the palette.
    const int colours = 1 << bits;
    BmpFixture f;
    f.width = kWidth;
    f.height = kHeight;
    f.bits = uint16_t(bits);
    f.palette = palette_of(colours);
    for (int y = 0; y < kHeight; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < kWidth; ++x) row.push_back(index_at(x, y, colours));
        f.rows.push_back(row);
    }
    return {"BMP " + std::to_string(bits), make_bmp(f), colours,
            [colours](int x, int y) { return uint32_t(index_at(x, y, colours)); }};
}

Kind targa_mapped_kind(int entry_bits) {
    // The two id bytes match id_length 2, so the reader has to skip an image ID field before the
    // 20-entry colour map. Pixel indices are taken modulo 20 so they stay within the map.
    TargaFixture f{targa_header(1, kWidth, kHeight, 8), {'i', 'd'}, {}, {}};
    f.header.id_length = 2;
    f.header.color_map_type = 1;
    f.header.color_map_length = 20;
    f.header.color_map_entry_size = uint8_t(entry_bits);
    for (int i = 0; i < 20; ++i) append_targa_color(f.color_map, rgb_of(i), entry_bits);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) f.pixels.push_back(index_at(x, y, 20));
    return {"Targa 1 map " + std::to_string(entry_bits), make_targa(f), 20,
            [](int x, int y) { return uint32_t(index_at(x, y, 20)); }};
}

Kind targa_true_color_kind(int bits) {
    // Type 2 pixels carry their colour directly, cycling through 30 colours, so colours is 0 and
    // no palette is checked.
    TargaFixture f{targa_header(2, kWidth, kHeight, uint8_t(bits)), {}, {}, {}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            append_targa_color(f.pixels, rgb_of(index_at(x, y, 30)), bits);
    return {"Targa 2 " + std::to_string(bits), make_targa(f), 0, [bits](int x, int y) {
                const uint32_t c = rgb_of(index_at(x, y, 30));
                return bits == 16 ? through_16_bits(c) : c;
            }};
}

Kind targa_grey_kind() {
    // Grey levels are x + 3y, which stays below 256 at this size.
    TargaFixture f{targa_header(3, kWidth, kHeight, 8), {}, {}, {}};
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) f.pixels.push_back(index_at(x, y, 256));
    return {"Targa 3", make_targa(f), 0,
            [](int x, int y) { return uint32_t(index_at(x, y, 256)); }};
}

std::vector<Kind> every_kind() {
    return {bmp_kind(1),
            bmp_kind(4),
            bmp_kind(8),
            targa_mapped_kind(16),
            targa_mapped_kind(24),
            targa_mapped_kind(32),
            targa_true_color_kind(16),
            targa_true_color_kind(24),
            targa_true_color_kind(32),
            targa_grey_kind()};
}

struct OpenBackground {
    RecordingHost host;
    FileHandle file;
    BackgroundImage background;
    // Scratch buffer of kImageLineBytes, passed to every header and row read.
    std::vector<uint8_t> image_line = std::vector<uint8_t>(kImageLineBytes);

    bool header(const Bytes& bytes) {
        // The && stops at a failed open, so the header is read only from a file that opened;
        // either failure leaves its message in host.
        return open_background(host, file, write_file("b.img", bytes)) &&
               read_background_header(host, file, image_line, background);
    }
};

}  // namespace

TEST(BackgroundReader, EveryKindGivesItsRowsInFileOrderRepeatingByHeight) {
    for (const Kind& kind : every_kind()) {
        OpenBackground b;
        ASSERT_TRUE(b.header(kind.file)) << kind.name << ": " << b.host.only_message();
        EXPECT_EQ(b.background.width, kWidth) << kind.name;
        EXPECT_EQ(b.background.height, kHeight) << kind.name;
        // Kinds with colours 0 skip the palette check. The 16-bit map stores reduced colours, so
        // its entries are compared with through_16_bits of the colour.
        for (int i = 0; i < kind.colours && i < 20; ++i) {
            const uint32_t c = rgb_of(i);
            const uint32_t want = kind.name == "Targa 1 map 16" ? through_16_bits(c) : c;
            const RGBQUAD& q = b.background.palette[std::size_t(i)];
            EXPECT_EQ(uint32_t(q.rgbRed) << 16 | uint32_t(q.rgbGreen) << 8 | q.rgbBlue, want)
                << kind.name << " entry " << i;
        }
        // Lines out of order too: each read takes its row by offset.
        for (const int line : {0, 1, 2, 3, 7, 5, 4}) {
            std::vector<uint32_t> row(kWidth);
            ASSERT_TRUE(read_background_row(b.host, b.file, line, b.image_line, b.background, row))
                << kind.name;
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(row[std::size_t(x)], kind.expected(x, line % kHeight))
                    << kind.name << " line " << line << " x " << x;
        }
    }
}

TEST(BackgroundReader, WidthMustLieBetweenTenAndThreeThousand) {
    // The four widths sit on both sides of each limit, and only 10 and 3000 may be accepted. Each
    // file is a one-row type 3 grey image with one byte per pixel.
    for (const int width : {9, 10, 3000, 3001}) {
        OpenBackground b;
        const bool accepted = b.header(make_targa(
            {targa_header(3, uint16_t(width), 1, 8), {}, {}, Bytes(std::size_t(width), 1)}));
        EXPECT_EQ(accepted, width >= 10 && width <= 3000) << width;
        if (!accepted) {
            EXPECT_EQ(b.host.only_message(), "Background width must be between 10 and 3000");
            EXPECT_EQ(b.host.messages[0].caption, "Background File Error");
        }
    }
}

TEST(BackgroundReader, RefusesWhatItCannotRead) {
    struct Case {
        const char* name;
        Bytes file;
        std::string message;
    };
    auto bmp = [](auto change) {
        BmpFixture f;
        f.width = 16;
        f.height = 2;
        f.bits = 8;
        f.palette = palette_of(256);
        f.rows = {std::vector<uint8_t>(16, 1), std::vector<uint8_t>(16, 2)};
        change(f);
        return make_bmp(f);
    };
    auto targa = [](uint8_t type, uint8_t depth, auto change) {
        // Pixel bytes are 16 * 2 * depth / 8: 32 at 8 bits and 96 at 24 bits.
        TargaFixture f{targa_header(type, 16, 2, depth), {}, {}, Bytes(16 * 2 * (depth / 8), 1)};
        change(f);
        return make_targa(f);
    };
    // Keeps the first keep bytes. An 8-bit BMP has a 14-byte file header, a 40-byte info header
    // and a 1024-byte palette, 1078 in all, before its 32 pixel bytes here, so 1078 + 31 is one
    // byte short. A Targa header is 18 bytes.
    auto truncated = [](Bytes bytes, std::size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    // Each case starts from a file the reader accepts and changes one thing, so the message names
    // that one problem.
    const std::vector<Case> cases = {
        {"24-bit BMP", bmp([](BmpFixture& f) {
             // 24-bit pixels carry no palette, and the reader takes only palette BMPs.
             f.bits = 24;
             f.palette.clear();
         }),
         "Background file must be a 2-, 16- or 256-color BMP"},
        {"compressed BMP", bmp([](BmpFixture& f) { f.compression = 1; }),
         "Background file must be uncompressed"},
        {"core header", bmp([](BmpFixture& f) { f.info_size = 12; }),
         "Background file has an unsupported BITMAPINFOHEADER size"},
        {"257 colours", bmp([](BmpFixture& f) { f.clr_used = 257; }),
         "Background palette has more than 256 colors"},
        {"offset in header", bmp([](BmpFixture& f) { f.off_bits = 60; }),
         "Background file's pixel data offset lies inside its header"},
        {"no rows", bmp([](BmpFixture& f) { f.height = 0; }),
         "Background image has no pixels (height 0)"},
        {"short BMP", truncated(bmp([](BmpFixture&) {}), 1078 + 31),
         "Background file is shorter than its width and height require"},
        {"short palette", truncated(bmp([](BmpFixture&) {}), 500),
         "Unable to read background palette"},
        {"short info header", truncated(bmp([](BmpFixture&) {}), 30),
         "Unable to read background BITMAPINFOHEADER"},
        {"shorter than 14", truncated(bmp([](BmpFixture&) {}), 5),
         "Unable to read background BITMAPFILEHEADER"},
        {"run-length Targa", targa(9, 8, [](TargaFixture&) {}),
         "Targa Background file must be Type 1, 2 or 3"},
        {"map on true colour", targa(2, 24, [](TargaFixture& f) { f.header.color_map_type = 1; }),
         "Can only handle Type 1 color mapping."},
        {"mapped without map", targa(1, 8, [](TargaFixture&) {}),
         "Targa Type 1 background has no color map"},
        {"map entries of 15 bits",
         targa(1, 8,
               [](TargaFixture& f) {
                   f.header.color_map_type = 1;
                   f.header.color_map_length = 2;
                   // 15-bit map entries are refused, while 16, 24 and 32 pass in every_kind.
                   f.header.color_map_entry_size = 15;
               }),
         "Targa background color map entries of 15 bits are not supported"},
        {"short map",
         targa(1, 8,
               [](TargaFixture& f) {
                   f.header.color_map_type = 1;
                   // 200 entries of 3 bytes need 600 bytes, but only the 32 pixel bytes follow the
                   // header.
                   f.header.color_map_length = 200;
                   f.header.color_map_entry_size = 24;
               }),
         "Unable to read background Palette data"},
        {"grey of 16 bits", targa(3, 16, [](TargaFixture&) {}),
         "Targa background pixel depth of 16 bits is not supported"},
        {"short Targa", truncated(targa(3, 8, [](TargaFixture&) {}), 18 + 31),
         "Background file is shorter than its width and height require"},
        {"short image ID",
         targa(3, 8,
               [](TargaFixture& f) {
                   // The ID field claims 255 bytes while only 10 bytes follow the header.
                   f.header.id_length = 255;
                   f.pixels.resize(10);
               }),
         "Unable to read background Image ID Field"},
    };
    for (const Case& c : cases) {
        OpenBackground b;
        EXPECT_FALSE(b.header(c.file)) << c.name;
        ASSERT_EQ(b.host.messages.size(), 1u) << c.name;
        // Only a prefix is compared, so the reader may add detail after the expected text.
        EXPECT_EQ(b.host.messages[0].text.substr(0, c.message.size()), c.message) << c.name;
        EXPECT_EQ(b.host.messages[0].caption, "Background File Error") << c.name;
    }
    RecordingHost host;
    FileHandle file;
    // A missing file fails at open, before any header is read.
    EXPECT_FALSE(open_background(host, file, scratch_path("absent.tga")));
    EXPECT_EQ(host.only_message(), "Unable to open background file");
}
