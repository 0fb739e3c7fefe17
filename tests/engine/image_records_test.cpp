/*
 * Checks the byte-level records of image headers. Targa and BMP headers are encoded into
 * fixed-size buffers with multi-byte fields stored low byte first, then decoded back. Buffers that
 * are too short are refused. Targa colours are unpacked from 16-bit words or from 3- and 4-byte
 * groups, and BMP row sizes are padded to four bytes. Each test builds values or bytes directly
 * and compares them with what the engine's encoders, decoders and ByteReader give.
 */
#include "engine/image_records.h"

#include <gtest/gtest.h>

#include "image_test_support.h"

using namespace engine;
using engine_test::Bytes;

// Each 16-bit field gets two distinct bytes, so the expected buffer shows both its offset and its
// byte order: 0x0102 at offset 3 must appear as 0x02 then 0x01, and the 18 bytes end with pixel
// depth at 16 and the descriptor at 17.
TEST(ImageRecords, TargaHeaderFieldsSitAtTheirOffsetsLittleEndian) {
    TARGAFILEHEADER header;
    header.id_length = 17;
    header.color_map_type = 1;
    header.image_type = 1;
    header.color_map_first_entry = 0x0102;
    header.color_map_length = 0x0304;
    header.color_map_entry_size = 24;
    header.x_origin = 0x0506;
    header.y_origin = 0x0708;
    header.width = 0x090A;
    header.height = 0x0B0C;
    header.pixel_depth = 8;
    header.image_descriptor = 0x20;
    Bytes bytes(kTargaHeaderSize);
    ASSERT_TRUE(encode_targa_header(header, bytes));
    EXPECT_EQ(bytes, (Bytes{17, 1, 1, 0x02, 0x01, 0x04, 0x03, 24, 0x06, 0x05, 0x08, 0x07, 0x0A,
                            0x09, 0x0C, 0x0B, 8, 0x20}));
    // The decoded header is checked by encoding it again, which compares every field at once
    // without naming each one.
    TARGAFILEHEADER back;
    ASSERT_TRUE(decode_targa_header(bytes, back));
    Bytes again(kTargaHeaderSize);
    encode_targa_header(back, again);
    EXPECT_EQ(again, bytes);
}

TEST(ImageRecords, BitmapHeadersRoundTripAndKeepSignedFields) {
    BITMAPFILEHEADER file_header;
    file_header.bfSize = 308278;
    file_header.bfOffBits = 1078;
    Bytes file_bytes(kBitmapFileHeaderSize);
    ASSERT_TRUE(encode_bitmap_file_header(file_header, file_bytes));
    EXPECT_EQ(file_bytes[0], 'B');
    EXPECT_EQ(file_bytes[1], 'M');
    // The size sits at offset 2 and the pixel offset at 10, after the two signature bytes and the
    // four reserved bytes of the BMP file header.
    EXPECT_EQ(engine_test::u32_at(file_bytes, 2), 308278u);
    EXPECT_EQ(engine_test::u32_at(file_bytes, 10), 1078u);

    BITMAPINFOHEADER info;
    info.biWidth = 640;
    info.biHeight = -480;
    info.biBitCount = 8;
    info.biClrUsed = 7;
    Bytes info_bytes(kBitmapInfoHeaderSize);
    ASSERT_TRUE(encode_bitmap_info_header(info, info_bytes));
    // The encoder writes the header size 40 and a plane count of 1 although the test sets neither.
    EXPECT_EQ(engine_test::u32_at(info_bytes, 0), 40u);
    EXPECT_EQ(engine_test::u16_at(info_bytes, 12), 1);  // planes
    EXPECT_EQ(engine_test::u16_at(info_bytes, 14), 8);
    // A negative height, which in BMP marks rows stored top-down, must come back negative, so the
    // decoder keeps the field signed.
    BITMAPINFOHEADER back;
    ASSERT_TRUE(decode_bitmap_info_header(info_bytes, back));
    EXPECT_EQ(back.biWidth, 640);
    EXPECT_EQ(back.biHeight, -480);
    EXPECT_EQ(back.biClrUsed, 7u);

    RGBQUAD quad;
    // Quad bytes are taken in file order: blue, green, red, reserved.
    ASSERT_TRUE(decode_rgb_quad(Bytes{1, 2, 3, 4}, quad));
    EXPECT_EQ(quad.rgbBlue, 1);
    EXPECT_EQ(quad.rgbRed, 3);
}

// Each buffer is shorter than its record: 17 of the 18 Targa bytes, 13 of the 14 file-header
// bytes, 17 of the 40 info-header bytes and 3 of the 4 quad bytes; encoding a Targa header into 17
// bytes fails the same way.
TEST(ImageRecords, ShortBuffersAreRefusedNotOverrun) {
    const Bytes short_bytes(17, 0);
    TARGAFILEHEADER targa;
    BITMAPFILEHEADER file_header;
    BITMAPINFOHEADER info;
    RGBQUAD quad;
    EXPECT_FALSE(decode_targa_header(short_bytes, targa));
    EXPECT_FALSE(decode_bitmap_file_header(std::span(short_bytes).first(13), file_header));
    EXPECT_FALSE(decode_bitmap_info_header(std::span(short_bytes).first(17), info));
    EXPECT_FALSE(decode_rgb_quad(std::span(short_bytes).first(3), quad));
    Bytes out(17);
    EXPECT_FALSE(encode_targa_header(targa, out));

    // Three bytes allow one u16; the second read finds one byte left, so it yields 0, sets failed
    // and leaves nothing remaining.
    ByteReader reader{std::span(short_bytes).first(3)};
    reader.u16();
    EXPECT_FALSE(reader.failed);
    EXPECT_EQ(reader.u16(), 0);  // past the end
    EXPECT_TRUE(reader.failed);
    EXPECT_EQ(reader.remaining(), 0u);
}

TEST(ImageRecords, TargaColours) {
    // The two bytes are the low and high byte of a word with blue in bits 0-4, green in 5-9, red
    // in 10-14 and an attribute in bit 15; 0x8000 sets only the attribute, 0x7FFF every colour
    // bit, 0x7C00 red only and 0x03E0 green only.
    const TargaColor attribute_only = decode_targa16(0x00, 0x80);
    EXPECT_EQ(attribute_only.red + attribute_only.green + attribute_only.blue, 0);
    const TargaColor all = decode_targa16(0xFF, 0x7F);
    EXPECT_EQ(all.red, 31);
    EXPECT_EQ(all.green, 31);
    EXPECT_EQ(all.blue, 31);
    const TargaColor red = decode_targa16(0x00, 0x7C);
    EXPECT_EQ(red.red, 31);
    EXPECT_EQ(red.green, 0);
    const TargaColor green = decode_targa16(0xE0, 0x03);
    EXPECT_EQ(green.green, 31);
    EXPECT_EQ(green.red, 0);
    EXPECT_EQ(green.blue, 0);
    const Bytes bgr_attribute{1, 2, 3, 4};
    // With three or four bytes the colour is read as blue, green, red and a fourth byte is
    // ignored; two bytes take the 16-bit path checked above.
    for (const std::size_t size : {std::size_t(3), std::size_t(4)}) {
        const TargaColor c = decode_targa_color(std::span(bgr_attribute).first(size));
        EXPECT_EQ(c.red, 3);
        EXPECT_EQ(c.green, 2);
        EXPECT_EQ(c.blue, 1);
    }
    EXPECT_EQ(decode_targa_color(Bytes{0x00, 0x7C}).red, 31);
    // Expansion maps the 5-bit range 0-31 onto 0-255 with both ends exact.
    EXPECT_EQ(expand_5_to_8_bits(0), 0);
    EXPECT_EQ(expand_5_to_8_bits(31), 255);
}

// Row size is width times bits rounded up to whole bytes, then up to a multiple of four: 33
// one-bit pixels need 5 bytes, padded to 8; 9 four-bit pixels are 36 bits, also 5 bytes and so 8;
// 8191 eight-bit pixels pad to 8192.
TEST(ImageRecords, BmpRowBytesArePaddedToFourBytes) {
    struct Case {
        uint32_t width, bits;
        uint64_t bytes;
    };
    for (const Case c : {Case{1, 1, 4}, Case{33, 1, 8}, Case{9, 4, 8}, Case{8, 4, 4}, Case{5, 8, 8},
                         Case{640, 8, 640}, Case{8191, 8, 8192}}) {
        EXPECT_EQ(bmp_row_bytes(c.width, c.bits), c.bytes) << c.width << " x " << c.bits;
    }
    // 0xFFFFFFFF bytes rounds up to 2^32, which only a 64-bit result can hold.
    EXPECT_EQ(bmp_row_bytes(0xFFFFFFFFu, 8), 0x100000000ull);  // no 32-bit overflow
}
