/*
 * Reads and writes the fixed little-endian records of BMP and Targa headers field by field,
 * through ByteReader and ByteWriter cursors over a span. Each cursor latches `failed` on its first
 * access past the end; after that every read gives 0 and every write does nothing, so each decode
 * or encode tests the flag once, after the last field. Every record function also refuses a span
 * shorter than its record before it starts.
 */
#include "engine/image_records.h"

namespace engine {

uint8_t ByteReader::u8() {
    // Once set, `failed` stays set, so a short read cannot be followed by a read that seems good.
    if (failed || position >= bytes.size()) {
        failed = true;
        return 0;
    }
    return bytes[position++];
}

uint16_t ByteReader::u16() {
    // The low byte is read in its own statement because two u8() calls in one expression could run
    // in either order. The bytes 0x34, 0x12 give 0x1234.
    const uint16_t low = u8();
    return uint16_t(low | (u8() << 8));
}

uint32_t ByteReader::u32() {
    // As in u16, the low half comes first: the bytes 78 56 34 12 give 0x12345678.
    const uint32_t low = u16();
    return low | (uint32_t(u16()) << 16);
}

void ByteReader::skip(std::size_t count) {
    // Comparing against the bytes left, and not position + count against the size, cannot overflow
    // for a huge count. position never passes bytes.size(), so the subtraction cannot wrap.
    if (failed || count > bytes.size() - position) {
        failed = true;
        return;
    }
    position += count;
}

void ByteWriter::u8(uint8_t value) {
    // As in reading, a write past the end sets `failed`, and later writes change nothing.
    if (failed || position >= bytes.size()) {
        failed = true;
        return;
    }
    bytes[position++] = value;
}

void ByteWriter::u16(uint16_t value) {
    // The low byte is written first, matching ByteReader, so an encoded header decodes back to the
    // same fields.
    u8(uint8_t(value));
    u8(uint8_t(value >> 8));
}

void ByteWriter::u32(uint32_t value) {
    u16(uint16_t(value));
    u16(uint16_t(value >> 16));
}

bool decode_targa_header(std::span<const uint8_t> bytes, TARGAFILEHEADER& header) {
    if (bytes.size() < kTargaHeaderSize) return false;
    ByteReader in(bytes);
    header.id_length = in.u8();
    header.color_map_type = in.u8();
    header.image_type = in.u8();
    header.color_map_first_entry = in.u16();
    header.color_map_length = in.u16();
    header.color_map_entry_size = in.u8();
    header.x_origin = in.u16();
    header.y_origin = in.u16();
    header.width = in.u16();
    header.height = in.u16();
    header.pixel_depth = in.u8();
    header.image_descriptor = in.u8();
    return !in.failed;
}

bool decode_bitmap_file_header(std::span<const uint8_t> bytes, BITMAPFILEHEADER& header) {
    if (bytes.size() < kBitmapFileHeaderSize) return false;
    ByteReader in(bytes);
    header.bfType = in.u16();
    header.bfSize = in.u32();
    header.bfReserved1 = in.u16();
    header.bfReserved2 = in.u16();
    header.bfOffBits = in.u32();
    return !in.failed;
}

bool decode_bitmap_info_header(std::span<const uint8_t> bytes, BITMAPINFOHEADER& header) {
    if (bytes.size() < kBitmapInfoHeaderSize) return false;
    ByteReader in(bytes);
    header.biSize = in.u32();
    // The signed fields are read as unsigned words and cast, which keeps their bits. A height
    // stored as 0xFFFFFF9C comes back as -100.
    header.biWidth = int32_t(in.u32());
    header.biHeight = int32_t(in.u32());
    header.biPlanes = in.u16();
    header.biBitCount = in.u16();
    header.biCompression = in.u32();
    header.biSizeImage = in.u32();
    header.biXPelsPerMeter = int32_t(in.u32());
    header.biYPelsPerMeter = int32_t(in.u32());
    header.biClrUsed = in.u32();
    header.biClrImportant = in.u32();
    return !in.failed;
}

bool decode_rgb_quad(std::span<const uint8_t> bytes, RGBQUAD& quad) {
    if (bytes.size() < kRgbQuadSize) return false;
    // The four bytes go in file order; encode_rgb_quad writes them back as blue, green, red,
    // reserved.
    quad = {bytes[0], bytes[1], bytes[2], bytes[3]};
    return true;
}

bool encode_targa_header(const TARGAFILEHEADER& header, std::span<uint8_t> bytes) {
    if (bytes.size() < kTargaHeaderSize) return false;
    ByteWriter out(bytes);
    out.u8(header.id_length);
    out.u8(header.color_map_type);
    out.u8(header.image_type);
    out.u16(header.color_map_first_entry);
    out.u16(header.color_map_length);
    out.u8(header.color_map_entry_size);
    out.u16(header.x_origin);
    out.u16(header.y_origin);
    out.u16(header.width);
    out.u16(header.height);
    out.u8(header.pixel_depth);
    out.u8(header.image_descriptor);
    return !out.failed;
}

bool encode_bitmap_file_header(const BITMAPFILEHEADER& header, std::span<uint8_t> bytes) {
    if (bytes.size() < kBitmapFileHeaderSize) return false;
    ByteWriter out(bytes);
    out.u16(header.bfType);
    out.u32(header.bfSize);
    out.u16(header.bfReserved1);
    out.u16(header.bfReserved2);
    out.u32(header.bfOffBits);
    return !out.failed;
}

bool encode_bitmap_info_header(const BITMAPINFOHEADER& header, std::span<uint8_t> bytes) {
    if (bytes.size() < kBitmapInfoHeaderSize) return false;
    ByteWriter out(bytes);
    out.u32(header.biSize);
    // The casts to uint32_t keep the bits of negative widths and heights, the reverse of the
    // decode.
    out.u32(uint32_t(header.biWidth));
    out.u32(uint32_t(header.biHeight));
    out.u16(header.biPlanes);
    out.u16(header.biBitCount);
    out.u32(header.biCompression);
    out.u32(header.biSizeImage);
    out.u32(uint32_t(header.biXPelsPerMeter));
    out.u32(uint32_t(header.biYPelsPerMeter));
    out.u32(header.biClrUsed);
    out.u32(header.biClrImportant);
    return !out.failed;
}

bool encode_rgb_quad(const RGBQUAD& quad, std::span<uint8_t> bytes) {
    if (bytes.size() < kRgbQuadSize) return false;
    // Bytes 0 to 3 hold blue, green, red and reserved, in the same order the decode reads.
    bytes[0] = quad.rgbBlue;
    bytes[1] = quad.rgbGreen;
    bytes[2] = quad.rgbRed;
    bytes[3] = quad.rgbReserved;
    return true;
}

}  // namespace engine
