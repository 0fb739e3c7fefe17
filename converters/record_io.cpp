/*
 * Moves fixed-size headers and palettes between the conversion files and their structs. Each read
 * fills a byte array of the record's exact size through read_input, then decodes it; each write
 * encodes into such an array, then writes it. The name passed to read_input tells which record
 * ended early, and a refused decode or encode also fails the call.
 */
#include "converters/record_io.h"

#include <array>

namespace converters {

bool read_targa_header(ConversionFiles& files, engine::TARGAFILEHEADER& header) {
    std::array<uint8_t, engine::kTargaHeaderSize> bytes;
    // && stops at a short read, so only a full set of bytes is ever decoded.
    return read_input(files, bytes, "the TARGAFILEHEADER") &&
           engine::decode_targa_header(bytes, header);
}

bool write_targa_header(ConversionFiles& files, const engine::TARGAFILEHEADER& header) {
    std::array<uint8_t, engine::kTargaHeaderSize> bytes;
    // Encoded before writing, so a header that cannot be encoded writes nothing.
    return engine::encode_targa_header(header, bytes) && write_output(files, bytes);
}

bool read_bitmap_file_header(ConversionFiles& files, engine::BITMAPFILEHEADER& header) {
    std::array<uint8_t, engine::kBitmapFileHeaderSize> bytes;
    return read_input(files, bytes, "the BITMAPFILEHEADER") &&
           engine::decode_bitmap_file_header(bytes, header);
}

bool read_bitmap_info_header(ConversionFiles& files, engine::BITMAPINFOHEADER& header) {
    std::array<uint8_t, engine::kBitmapInfoHeaderSize> bytes;
    return read_input(files, bytes, "the BITMAPINFOHEADER") &&
           engine::decode_bitmap_info_header(bytes, header);
}

bool read_bmp_palette(ConversionFiles& files, std::span<engine::RGBQUAD> palette) {
    std::array<uint8_t, engine::kRgbQuadSize> bytes;
    // One 4-byte entry at a time; an empty span reads nothing and succeeds.
    for (engine::RGBQUAD& entry : palette) {
        if (!read_input(files, bytes, "the palette") || !engine::decode_rgb_quad(bytes, entry))
            return false;
    }
    return true;
}

bool write_bmp_start(ConversionFiles& files, const engine::BITMAPFILEHEADER& file_header,
                     const engine::BITMAPINFOHEADER& info_header,
                     std::span<const engine::RGBQUAD> palette) {
    std::array<uint8_t, engine::kBitmapFileHeaderSize> file_bytes;
    std::array<uint8_t, engine::kBitmapInfoHeaderSize> info_bytes;
    // Both headers are encoded before either is written, so a failed encode leaves the output
    // untouched.
    if (!engine::encode_bitmap_file_header(file_header, file_bytes) ||
        !engine::encode_bitmap_info_header(info_header, info_bytes) ||
        !write_output(files, file_bytes) || !write_output(files, info_bytes))
        return false;
    std::array<uint8_t, engine::kRgbQuadSize> entry_bytes;
    // The palette follows the two headers directly, so bfOffBits must account for its entries.
    for (const engine::RGBQUAD& entry : palette) {
        if (!engine::encode_rgb_quad(entry, entry_bytes) || !write_output(files, entry_bytes))
            return false;
    }
    return true;
}

}  // namespace converters
