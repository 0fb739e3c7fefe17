/*
 * Checks how destination headers and rows are laid out for BMP and Targa output. write_picture
 * drives the path a job takes: create_destination opens an AtomicDestination and
 * write_destination_header writes the header and palette or colour map. pack_destination_row then
 * packs each line of int16_t entries into a row sized by destination_row_bytes, which is written
 * before commit, and the file is read back. Tests compare the bytes with little-endian field
 * readers and expected layouts for each output style. A failure must give one host message and a
 * false result.
 */
#include <gtest/gtest.h>

#include "engine/destination_writer.h"
#include "image_test_support.h"

using namespace engine;
using namespace engine_test;

namespace {

SourceImage source_of(int width, int height) {
    SourceImage source;
    source.width = width;
    source.height = height;
    return source;
}

Settings style(int16_t output_style, bool targa) {
    Settings settings;
    settings.output_style = output_style;
    settings.destination_is_targa = targa;
    return settings;
}

// Writes the header and the given lines; returns the file's bytes.
Bytes write_picture(const Settings& settings, const SourceImage& source, const ColorArrays& colors,
                    const std::vector<std::vector<int16_t>>& lines, RecordingHost& host) {
    std::vector<uint8_t> image_line(kImageLineBytes);
    const std::string path = scratch_path("d.out");
    AtomicDestination destination;
    EXPECT_TRUE(create_destination(host, destination, path));
    FileHandle& file = destination.file();
    EXPECT_TRUE(
        write_destination_header(host, file, settings, source, colors, nullptr, image_line));
    for (const std::vector<int16_t>& line : lines) {
        // Filled with 0xEE so that any byte the packer leaves unwritten shows up in the
        // comparison.
        std::vector<uint8_t> row(destination_row_bytes(settings, source), 0xEE);
        pack_destination_row(settings, source, line, row);
        EXPECT_TRUE(file.write_all(row));
    }
    EXPECT_TRUE(destination.commit());
    return read_file(path);
}

ColorArrays ramp_colors() {
    ColorArrays colors;
    for (int i = 0; i < kPaletteSize; ++i) {
        colors.red[i] = int16_t(i);
        colors.green[i] = int16_t(0x100 | (255 - i));  // only the low byte is written
        // Blue steps once every two entries, so entry 200 has blue 100.
        colors.blue[i] = int16_t(i / 2);
    }
    return colors;
}

}  // namespace

// Width 33 needs 33 bits, padded to two 32-bit words, which is 8 bytes per row. The header is 14 +
// 40 + two 4-byte palette entries = 62 bytes.
TEST(DestinationWriter, BlackWhiteBmpPacksBitsIntoPaddedRows) {
    RecordingHost host;
    std::vector<int16_t> line(33, 0);
    line[0] = line[7] = line[8] = line[32] = 1;
    line[1] = 3;  // only the lowest bit counts
    const Bytes bytes = write_picture(style(kBlackWhite, false), source_of(33, 2), ColorArrays{},
                                      {line, std::vector<int16_t>(33, 1)}, host);
    ASSERT_EQ(bytes.size(), 62u + 8 * 2);
    EXPECT_EQ(u32_at(bytes, 2), 62u + 8 * 2);  // bfSize
    EXPECT_EQ(u32_at(bytes, 10), 62u);         // bfOffBits
    EXPECT_EQ(u32_at(bytes, 14), 40u);
    EXPECT_EQ(u32_at(bytes, 18), 33u);
    EXPECT_EQ(u32_at(bytes, 22), 2u);
    EXPECT_EQ(u16_at(bytes, 28), 1);  // bits per pixel
    // Palette entry 0 is black and entry 1 is white, each stored as four bytes.
    EXPECT_EQ(Bytes(bytes.begin() + 54, bytes.begin() + 62), (Bytes{0, 0, 0, 0, 255, 255, 255, 0}));
    // The first row sets pixels 0, 1 and 7, which give 0x80 | 0x40 | 0x01 = 0xC1. Pixel 8 gives
    // 0x80 in byte 1 and pixel 32 gives 0x80 in byte 4; the rest is zero padding.
    EXPECT_EQ(Bytes(bytes.begin() + 62, bytes.begin() + 70),
              (Bytes{0xC1, 0x80, 0, 0, 0x80, 0, 0, 0}));
    // The all-ones row fills four bytes and the top bit of the fifth, followed by zero padding.
    EXPECT_EQ(Bytes(bytes.begin() + 70, bytes.end()),
              (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0}));
    EXPECT_TRUE(host.messages.empty());
}

// Rows of every width up to a few words, and the widest, against a row built pixel by pixel:
// the pixels, then zero padding even after a line whose every bit was set.
TEST(DestinationWriter, BmpRowsOfEveryWidthMatchPixelByPixelRows) {
    // Widths 1 to 70 cross several byte and word boundaries at both depths.
    std::vector<int> widths;
    for (int width = 1; width <= 70; ++width) widths.push_back(width);
    widths.push_back(kMaxImageWidth);
    uint32_t seed = 12345;
    for (const int16_t output_style : {kBlackWhite, kRandomColor}) {
        const bool one_bit = output_style == kBlackWhite;
        for (const int width : widths) {
            std::vector<int16_t> line(static_cast<std::size_t>(width));
            for (int16_t& entry : line) {
                // A fixed linear congruential step, so the pixel values are the same on every run.
                seed = seed * 1103515245u + 12345u;
                entry = int16_t((seed >> 16) % 0x300) - 0x100;  // negative and above 255 too
            }
            // BMP rows pad to 4 bytes. One bit per pixel rounds up to 32-pixel words and eight
            // bits per pixel to a multiple of 4 pixels, so width 33 gives 8 and 36 bytes.
            const std::size_t row_bytes =
                one_bit ? std::size_t((width + 31) / 32 * 4) : std::size_t((width + 3) / 4 * 4);
            Bytes expected(row_bytes, 0);
            for (int x = 0; x < width; ++x) {
                if (!one_bit)
                    expected[std::size_t(x)] = uint8_t(line[std::size_t(x)] & 0xFF);
                else if (line[std::size_t(x)] & 1)
                    expected[std::size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            }
            RecordingHost host;
            // An all -1 line is written first so every bit of the earlier row is set; only the
            // last row, at the end of the file, is compared.
            const Bytes bytes =
                write_picture(style(output_style, false), source_of(width, 2), ColorArrays{},
                              {std::vector<int16_t>(std::size_t(width), -1), line}, host);
            ASSERT_GE(bytes.size(), row_bytes);
            EXPECT_EQ(Bytes(bytes.end() - std::ptrdiff_t(row_bytes), bytes.end()), expected)
                << "style " << output_style << ", width " << width;
        }
    }
}

TEST(DestinationWriter, CustomColorBmpHasFullPaletteAndThirtyTwoBitSize) {
    RecordingHost host;
    std::vector<int16_t> line(5);
    for (int x = 0; x < 5; ++x) line[x] = int16_t(0x300 + x * 50);
    const Bytes small =
        write_picture(style(kCustomColor, false), source_of(5, 1), ramp_colors(), {line}, host);
    // 1078 = 14 + 40 + 256 palette entries × 4, and five 8-bit pixels pad to 8 bytes.
    ASSERT_EQ(small.size(), 1078u + 8);
    EXPECT_EQ(u32_at(small, 10), 1078u);
    EXPECT_EQ(u16_at(small, 28), 8);
    // Entry 200 is stored as blue, green, red, zero: 200 / 2 = 100, 255 − 200 = 55, and 200.
    EXPECT_EQ(Bytes(small.begin() + 54 + 4 * 200, small.begin() + 54 + 4 * 201),
              (Bytes{100, 55, 200, 0}));
    // The pixels 0x300 + 50x keep only their low byte, which gives 0, 50, 100, 150, 200.
    EXPECT_EQ(Bytes(small.begin() + 1078, small.end()), (Bytes{0, 50, 100, 150, 200, 0, 0, 0}));

    // 640 × 480: bfSize 308278 needs all 32 bits (header only).
    std::vector<uint8_t> image_line(kImageLineBytes);
    AtomicDestination destination;
    const std::string path = scratch_path("big.bmp");
    ASSERT_TRUE(create_destination(host, destination, path));
    // The size counts 1078 + 640 × 480 bytes of rows even though no row is written.
    ASSERT_TRUE(write_bmp_header(host, destination.file(), style(kCustomColor, false),
                                 source_of(640, 480), ramp_colors(), image_line));
    ASSERT_TRUE(destination.commit());
    EXPECT_EQ(u32_at(read_file(path), 2), 308278u);
}

// A Targa destination copies origin, size, depth and descriptor from a Targa source. It puts a
// 17-byte image identifier before a two-entry 24-bit colour map.
TEST(DestinationWriter, TargaHeaderCopiesSourceFieldsAndCarriesTheImageId) {
    SourceImage source = source_of(100, 1);
    source.format = SourceFormat::Targa;
    source.targa_header = targa_header(3, 100, 1, 8);
    source.targa_header.x_origin = 7;
    source.targa_header.y_origin = 9;
    source.targa_header.image_descriptor = 0x20;
    RecordingHost host;
    std::vector<int16_t> line(100);
    for (int x = 0; x < 100; ++x) line[x] = int16_t(x % 2);
    const Bytes bytes =
        write_picture(style(kBlackWhite, true), source, ColorArrays{}, {line}, host);
    // 18-byte header, 17-byte identifier, 2 × 3 map bytes and 100 one-byte pixels with no row
    // padding.
    ASSERT_EQ(bytes.size(), 18u + 17 + 6 + 100);
    // Identifier length 17, map present, colour-mapped type 1, map starting at 0 with length 2,
    // and entries of 24 bits.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), (Bytes{17, 1, 1, 0, 0, 2, 0, 24}));
    EXPECT_EQ(u16_at(bytes, 8), 7);
    EXPECT_EQ(u16_at(bytes, 10), 9);
    EXPECT_EQ(u16_at(bytes, 12), 100);
    EXPECT_EQ(u16_at(bytes, 14), 1);
    EXPECT_EQ(bytes[16], 8);
    EXPECT_EQ(bytes[17], 0x20);
    EXPECT_EQ(std::string(bytes.begin() + 18, bytes.begin() + 35), "Created by TERVIX");
    // Map entry 0 is black and entry 1 is white.
    EXPECT_EQ(Bytes(bytes.begin() + 35, bytes.begin() + 41), (Bytes{0, 0, 0, 255, 255, 255}));
    EXPECT_EQ(Bytes(bytes.begin() + 41, bytes.end()), Bytes(line.begin(), line.end()));
}

// The random style writes a fixed 16-entry map that does not come from the colour arrays, where
// entry 1 would be 0, 254, 1. The custom style writes all 256 entries from the arrays. With no
// lines, each file is header, identifier and map.
TEST(DestinationWriter, TargaColourMapsByStyle) {
    SourceImage source = source_of(4, 1);  // a BMP source: origin and descriptor 0
    RecordingHost host;
    const Bytes random = write_picture(style(kRandomColor, true), source, ramp_colors(), {}, host);
    ASSERT_EQ(random.size(), 18u + 17 + 48);
    EXPECT_EQ(random[5], 16);
    EXPECT_EQ(random[17], 0);
    auto entry = [&](const Bytes& bytes, int i) {
        return Bytes(bytes.begin() + 35 + 3 * i, bytes.begin() + 38 + 3 * i);
    };
    EXPECT_EQ(entry(random, 1), (Bytes{0, 0, 255}));  // red, stored blue first
    EXPECT_EQ(entry(random, 6), (Bytes{255, 255, 0}));
    EXPECT_EQ(entry(random, 7), (Bytes{255, 255, 255}));
    EXPECT_EQ(entry(random, 8), (Bytes{0, 0, 0}));
    EXPECT_EQ(entry(random, 15), (Bytes{128, 128, 128}));

    const Bytes custom = write_picture(style(kCustomColor, true), source, ramp_colors(), {}, host);
    ASSERT_EQ(custom.size(), 18u + 17 + 768);
    // The map length at offset 5 is 256.
    EXPECT_EQ(u16_at(custom, 5), 256);
    // Entry 200 as blue, green, red: 100, 55, 200.
    EXPECT_EQ(entry(custom, 200), (Bytes{100, 55, 200}));
}

TEST(DestinationWriter, FailuresAreReportedNeverTakenAsSuccess) {
    RecordingHost host;
    AtomicDestination nowhere;
    // A missing directory fails at creation with a Destination File Error message.
    EXPECT_FALSE(create_destination(host, nowhere, scratch_path("no/such/dir/d.bmp")));
    EXPECT_EQ(host.only_message(), "Unable to open destination file");
    EXPECT_EQ(host.messages[0].caption, "Destination File Error");

    // A full disk: the header's write fails (the lines' messages are the job's).
    std::vector<uint8_t> image_line(kImageLineBytes);
    struct Case {
        Settings settings;
        const char* header_message;
    };
    for (const Case& c :
         {Case{style(kBlackWhite, false), "Unable to write destination BITMAPFILEHEADER"},
          Case{style(kCustomColor, true), "Unable to write destination TARGAFILEHEADER"}}) {
        RecordingHost full;
        AtomicDestination destination;
        // /dev/full opens normally but every write to it fails, so the failure shows up only at
        // the header write.
        ASSERT_TRUE(create_destination(full, destination, "/dev/full"));
        EXPECT_FALSE(write_destination_header(full, destination.file(), c.settings, source_of(8, 1),
                                              ColorArrays{}, nullptr, image_line));
        // The header message names the structure of the destination type.
        EXPECT_EQ(full.only_message(), c.header_message);
    }
}
