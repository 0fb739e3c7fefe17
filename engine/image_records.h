// The records of the two image formats every program of the system reads and writes: Targa
// (Types 1, 2, 3, uncompressed) and the device-independent bitmap (BMP, 1/4/8 bits per pixel).
// All numbers are little-endian in the file. Records are decoded from and encoded to bytes field
// by field, never by laying a structure over file bytes. Nothing here decides what a program
// accepts: the readers check the fields they need.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

inline constexpr std::size_t kTargaHeaderSize = 18;
inline constexpr std::size_t kBitmapFileHeaderSize = 14;
inline constexpr std::size_t kBitmapInfoHeaderSize = 40;
inline constexpr std::size_t kRgbQuadSize = 4;
inline constexpr uint16_t kBitmapFileType = 0x4D42;  // "BM"

// Targa image types and the descriptor bits the system knows.
inline constexpr uint8_t kTargaColorMapped = 1, kTargaTrueColor = 2, kTargaGreyscale = 3;
inline constexpr uint8_t kTargaTopToBottom = 0x20, kTargaRightToLeft = 0x10;

struct TARGAFILEHEADER {
    uint8_t id_length = 0;
    uint8_t color_map_type = 0;
    uint8_t image_type = 0;
    uint16_t color_map_first_entry = 0;
    uint16_t color_map_length = 0;
    uint8_t color_map_entry_size = 0;
    uint16_t x_origin = 0;
    uint16_t y_origin = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t pixel_depth = 0;
    uint8_t image_descriptor = 0;
};

struct BITMAPFILEHEADER {
    uint16_t bfType = kBitmapFileType;
    uint32_t bfSize = 0;
    uint16_t bfReserved1 = 0;
    uint16_t bfReserved2 = 0;
    uint32_t bfOffBits = 0;
};

struct BITMAPINFOHEADER {
    uint32_t biSize = kBitmapInfoHeaderSize;
    int32_t biWidth = 0;
    int32_t biHeight = 0;  // positive: rows stored bottom to top
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0;
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};

struct RGBQUAD {
    uint8_t rgbBlue = 0;
    uint8_t rgbGreen = 0;
    uint8_t rgbRed = 0;
    uint8_t rgbReserved = 0;
};

// Bounds-checked little-endian reader over a byte buffer. A read past the end yields 0 and sets
// `failed`, so a decoder can read a whole record and test once at the end.
struct ByteReader {
    std::span<const uint8_t> bytes;
    std::size_t position = 0;
    bool failed = false;

    explicit ByteReader(std::span<const uint8_t> data) : bytes(data) {}
    std::size_t remaining() const { return failed ? 0 : bytes.size() - position; }
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    void skip(std::size_t count);
};

// Bounds-checked little-endian writer into a byte buffer; a write past the end sets `failed`.
struct ByteWriter {
    std::span<uint8_t> bytes;
    std::size_t position = 0;
    bool failed = false;

    explicit ByteWriter(std::span<uint8_t> data) : bytes(data) {}
    void u8(uint8_t value);
    void u16(uint16_t value);
    void u32(uint32_t value);
};

// Decoders return false when `bytes` is shorter than the record; extra bytes are ignored.
bool decode_targa_header(std::span<const uint8_t> bytes, TARGAFILEHEADER& header);
bool decode_bitmap_file_header(std::span<const uint8_t> bytes, BITMAPFILEHEADER& header);
bool decode_bitmap_info_header(std::span<const uint8_t> bytes, BITMAPINFOHEADER& header);
bool decode_rgb_quad(std::span<const uint8_t> bytes, RGBQUAD& quad);

// Encoders fill exactly the record's size at the start of `bytes`; false when it is too short.
bool encode_targa_header(const TARGAFILEHEADER& header, std::span<uint8_t> bytes);
bool encode_bitmap_file_header(const BITMAPFILEHEADER& header, std::span<uint8_t> bytes);
bool encode_bitmap_info_header(const BITMAPINFOHEADER& header, std::span<uint8_t> bytes);
bool encode_rgb_quad(const RGBQUAD& quad, std::span<uint8_t> bytes);

struct TargaColor {
    uint8_t red, green, blue;
};
// A 16-bit Targa pixel or colour-map entry (low byte first): 5 bits per component, 0-31.
constexpr TargaColor decode_targa16(uint8_t low, uint8_t high) {
    return {uint8_t((high >> 2) & 0x1F), uint8_t(((high & 0x03) << 3) | (low >> 5)),
            uint8_t(low & 0x1F)};
}
// A Targa pixel or colour-map entry of `bytes.size()` bytes: 2 (5-bit components), 3 (blue,
// green, red) or 4 (blue, green, red, attribute; the attribute is not a colour).
constexpr TargaColor decode_targa_color(std::span<const uint8_t> bytes) {
    if (bytes.size() == 2) return decode_targa16(bytes[0], bytes[1]);
    return {bytes[2], bytes[1], bytes[0]};
}
// Widens a 5-bit component to 8 bits so that 0 stays 0 and 31 becomes 255.
constexpr uint8_t expand_5_to_8_bits(uint8_t value) { return uint8_t((value << 3) | (value >> 2)); }

// Bytes of one BMP row: width × bits rounded up to whole 4-byte units. 64-bit so that any
// 32-bit width stays exact.
constexpr uint64_t bmp_row_bytes(uint32_t width, uint32_t bits_per_pixel) {
    return (uint64_t(width) * bits_per_pixel + 31) / 32 * 4;
}

}  // namespace engine
