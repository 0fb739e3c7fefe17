/*
 * Checks the dual-image destination, whose pixels come from a background image row instead of
 * colour arrays. write_dual writes the header with write_destination_header given the background,
 * then packs one row with pack_dual_row only if that succeeds, and commits the file. Each entry of
 * columns picks a column of the background row. BMP tests check the palette and bit depth chosen
 * from the background's depth. Targa tests check that type, map and pixel depth follow the
 * background, while origin, width and descriptor follow a Targa source.
 */
#include <gtest/gtest.h>

#include "engine/destination_writer.h"
#include "image_test_support.h"

using namespace engine;
using namespace engine_test;

namespace {

constexpr int kBackgroundWidth = 10;

// A background and the row of the line: palette index column % entries, value 10 + column, or
// colour 0x010203 × (column + 1).
struct Background {
    BackgroundImage image;
    std::vector<uint32_t> row;
};

// Palette entry i holds {i, i + 1, i + 2, 0}.
Background bmp_background(int bits, int entries) {
    BackgroundImage b;
    b.format = BackgroundFormat::Bmp;
    b.width = kBackgroundWidth;
    b.height = 1;
    b.bits_per_pixel = bits;
    b.palette_entries = entries;
    for (int i = 0; i < entries; ++i)
        b.palette[std::size_t(i)] = {uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), 0};
    std::vector<uint32_t> row;
    for (int x = 0; x < kBackgroundWidth; ++x) row.push_back(uint32_t(x % entries));
    return {b, row};
}

Background targa_background(uint8_t type, int bits) {
    BackgroundImage b;
    b.format = BackgroundFormat::Targa;
    b.width = kBackgroundWidth;
    b.height = 1;
    b.bits_per_pixel = bits;
    b.targa_header = targa_header(type, kBackgroundWidth, 1, uint8_t(bits));
    // Only the colour-mapped type gets a map: three entries, with entry 2 set to 30, 20, 10.
    if (type == kTargaColorMapped) {
        b.targa_header.color_map_type = 1;
        b.palette_entries = 3;
        b.palette[2] = {30, 20, 10, 0};
    }
    std::vector<uint32_t> row;
    for (int x = 0; x < kBackgroundWidth; ++x)
        row.push_back(type == kTargaTrueColor ? 0x010203u * uint32_t(x + 1) : uint32_t(10 + x));
    return {b, row};
}

SourceImage source_of(int width, SourceFormat format, uint8_t descriptor = 0) {
    SourceImage source;
    source.format = format;
    source.width = width;
    source.height = 1;
    // The Targa fields are set for every format; a BMP source's values do not reach the output, as
    // the last check of the Targa test shows.
    source.targa_header = targa_header(3, uint16_t(width), 1, 8);
    source.targa_header.x_origin = 5;
    source.targa_header.image_descriptor = descriptor;
    return source;
}

// The header and one row, as the job writes them.
Bytes write_dual(const SourceImage& source, const Background& background, bool targa,
                 const std::vector<int16_t>& columns, RecordingHost& host) {
    Settings settings;
    settings.output_style = kDualImage;
    settings.destination_is_targa = targa;
    std::vector<uint8_t> image_line(kImageLineBytes);
    const std::string path = scratch_path(targa ? "d.tga" : "d.bmp");
    AtomicDestination destination;
    EXPECT_TRUE(create_destination(host, destination, path));
    FileHandle& file = destination.file();
    // The row is written only when the header succeeds, so a refused destination holds no row.
    if (write_destination_header(host, file, settings, source, ColorArrays{}, &background.image,
                                 image_line)) {
        // The 0xEE fill shows any byte the packer does not set.
        std::vector<uint8_t> row(destination_row_bytes(settings, source, &background.image), 0xEE);
        pack_dual_row(targa, background.image, background.row, columns, row);
        EXPECT_TRUE(file.write_all(row));
    }
    destination.commit();
    return read_file(path);
}

}  // namespace

// Columns 9, 2 and 7 pick indices 9, 2 and 7, and two 4-bit pixels per byte give 0x92, 0x70,
// padded to 4 bytes. The offset is 118 = 54 + 16 × 4.
TEST(DualDestinationWriter, BmpFromSixteenColourBackgroundHasFourBitPixels) {
    RecordingHost host;
    const Bytes bytes =
        write_dual(source_of(3, SourceFormat::Bmp), bmp_background(4, 16), false, {9, 2, 7}, host);
    ASSERT_EQ(bytes.size(), 54u + 64 + 4);
    EXPECT_EQ(u32_at(bytes, 2), 54u + 64 + 4);
    EXPECT_EQ(u32_at(bytes, 10), 118u);
    EXPECT_EQ(u16_at(bytes, 28), 4);
    EXPECT_EQ(Bytes(bytes.begin() + 54 + 4 * 15, bytes.begin() + 58 + 4 * 15),
              (Bytes{15, 16, 17, 0}));
    EXPECT_EQ(Bytes(bytes.begin() + 118, bytes.end()), (Bytes{0x92, 0x70, 0, 0}));
}

// A 1-bit background is widened to 8 bits per pixel with a 256-entry palette: its two entries are
// copied and the rest are zero. Columns 1, 0, 3, 2, 9 give indices column % 2 = 1, 0, 1, 0, 1,
// padded to 8 bytes; 1078 = 54 + 1024.
TEST(DualDestinationWriter, BmpFromTwoColourBackgroundHasEightBitsAndBlackRest) {
    RecordingHost host;
    const Bytes bytes = write_dual(source_of(5, SourceFormat::Bmp), bmp_background(1, 2), false,
                                   {1, 0, 3, 2, 9}, host);
    ASSERT_EQ(bytes.size(), 54u + 1024 + 8);
    EXPECT_EQ(u16_at(bytes, 28), 8);
    EXPECT_EQ(Bytes(bytes.begin() + 54, bytes.begin() + 66),
              (Bytes{0, 1, 2, 0, 1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(bytes.begin() + 1078, bytes.end()), (Bytes{1, 0, 1, 0, 1, 0, 0, 0}));
}

TEST(DualDestinationWriter, TargaFollowsTheBackgroundsTypeAndTheSourcesGeometry) {
    struct Case {
        uint8_t type;
        int bits;
        uint8_t depth, map_length;
        Bytes map, pixels;
    };
    const std::vector<int16_t> columns{2, 0, 9};
    // Colour-mapped type 1 takes a three-entry map from the background palette, and its pixels are
    // 10 + column = 12, 10, 19. True-colour type 2 at 16 or 32 bits becomes 24 bits: column 2
    // gives 0x010203 × 3 = 0x030609, stored as 9, 6, 3, and column 9 gives 0x0A141E, stored as 30,
    // 20, 10. Grey type 3 copies the 8-bit values without a map.
    for (const Case& c : {Case{1, 8, 8, 3, {0, 1, 2, 0, 0, 0, 30, 20, 10}, {12, 10, 19}},
                          Case{2, 16, 24, 0, {}, {9, 6, 3, 3, 2, 1, 30, 20, 10}},
                          Case{2, 32, 24, 0, {}, {9, 6, 3, 3, 2, 1, 30, 20, 10}},
                          Case{3, 8, 8, 0, {}, {12, 10, 19}}}) {
        Background background = targa_background(c.type, c.bits);
        // Every case sets palette entry 0, but only the colour-mapped type writes a map.
        background.image.palette[0] = {0, 1, 2, 0};
        RecordingHost host;
        const Bytes bytes =
            write_dual(source_of(3, SourceFormat::Targa, 0x28), background, true, columns, host);
        EXPECT_TRUE(host.messages.empty()) << host.only_message();
        const std::size_t map_bytes = c.map_length * 3u;
        ASSERT_EQ(bytes.size(), 18 + 17 + map_bytes + c.pixels.size()) << int(c.type);
        EXPECT_EQ(bytes[0], 17);
        EXPECT_EQ(bytes[1], c.type == 1 ? 1 : 0);
        EXPECT_EQ(bytes[2], c.type);
        EXPECT_EQ(u16_at(bytes, 5), c.map_length);
        EXPECT_EQ(bytes[7], c.type == 1 ? 24 : 0);
        EXPECT_EQ(u16_at(bytes, 8), 5);   // the source's origin
        EXPECT_EQ(u16_at(bytes, 12), 3);  // the source's width
        EXPECT_EQ(bytes[16], c.depth);
        EXPECT_EQ(bytes[17], 0x28);  // the source's descriptor
        EXPECT_EQ(Bytes(bytes.begin() + 35, bytes.begin() + 35 + std::ptrdiff_t(map_bytes)), c.map);
        EXPECT_EQ(Bytes(bytes.end() - std::ptrdiff_t(c.pixels.size()), bytes.end()), c.pixels)
            << int(c.type);
    }
    RecordingHost host;
    // With a BMP source, the origin and descriptor set in its Targa fields are not copied, and 0
    // is written for both.
    const Bytes from_bmp = write_dual(source_of(3, SourceFormat::Bmp, 0x28), targa_background(3, 8),
                                      true, columns, host);
    EXPECT_EQ(u16_at(from_bmp, 8), 0);
    EXPECT_EQ(from_bmp[17], 0);
}

TEST(DualDestinationWriter, DestinationOfAnotherTypeThanTheBackgroundIsRefused) {
    RecordingHost host;
    // With a BMP background and a Targa destination, the header write fails with one message and
    // no row is written.
    write_dual(source_of(3, SourceFormat::Bmp), bmp_background(8, 256), true, {0, 1, 2}, host);
    EXPECT_EQ(host.only_message(), "Destination file must be same type as Background.");
    EXPECT_EQ(host.messages[0].caption, "Destination File Error");
}
