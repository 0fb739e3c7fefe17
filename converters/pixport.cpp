/*
 * Converts a BMP to a Targa in stages: read and check the two BMP headers, create the output, read
 * the palette and skip to the pixels, write the Targa header and its 768-byte colour map, then
 * convert one row at a time. check_headers fills a BmpLayout that every later stage reads for
 * sizes and offsets. A 16-colour input's palette becomes a DepthTable, which convert_bmp_row
 * applies to each 4-bit index. Any step that fails after the output exists returns before
 * close_conversion_files, so the named output is left as it was.
 */
#include "converters/pixport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "converters/console_text.h"
#include "converters/converter_files.h"
#include "converters/record_io.h"
#include "engine/source_reader.h"

namespace converters {

namespace {

constexpr uint32_t kUncompressed = 0;
// 24 bits make 3 bytes per colour map entry: blue, green, red.
constexpr size_t kMapEntryBytes = kPixportMapEntryBits / 8;

constexpr ConverterProgram kPixport = {
    "PIXPORT Image converter",
    "\nPIXPORT Converts either a 16 or 256 color BMP format image"
    "\nto a Type 1 Targa image compatible with TERVIX."
    "\nUsage:"
    "\n  %s input_bmp output_tga"
    "\nwhere:"
    "\n 'input_bmp' is either a 16 or 256 color BMP file,"
    "\n 'output_tga' is the TGA file to be created."
    "\n",
    "pixport", 2, 2};

// What the headers say about the rows, once checked.
struct BmpLayout {
    // 4 or 8 once check_headers has accepted the header.
    int bits_per_pixel = 0;
    // Both sides are limited to kMaxTargaSide, so they fit 16 bits; height is the absolute value
    // of biHeight.
    uint16_t width = 0;
    uint16_t height = 0;
    bool top_to_bottom = false;  // negative height
    // biClrUsed, or the full 16 or 256 entries when biClrUsed is 0.
    uint32_t palette_entries = 0;
    uint32_t extra_header_bytes = 0;  // the larger headers' fields after the first 40 bytes
    uint32_t gap_bytes = 0;           // between the palette and the first row
};

// Later programs write the 108- and 124-byte headers, whose first 40 bytes are the same fields;
// the rest (colour masks and spaces) means nothing to uncompressed palette pictures.
constexpr std::array<uint32_t, 3> kReadableInfoHeaderSizes{engine::kBitmapInfoHeaderSize, 108, 124};

// The information header's requirements, in the order of its fields.
HeaderCheck check_headers(const engine::BITMAPFILEHEADER& file_header,
                          const engine::BITMAPINFOHEADER& info, BmpLayout& layout) {
    // Checked first, because extra_header_bytes subtracts 40 from biSize; only 40, 108 and 124
    // pass, so that subtraction cannot wrap.
    if (std::find(kReadableInfoHeaderSizes.begin(), kReadableInfoHeaderSizes.end(), info.biSize) ==
        kReadableInfoHeaderSizes.end()) {
        std::printf(
            "\nERROR: Can't handle a BMP information header of %lu bytes (expecting 40, 108 or "
            "124)!\n",
            static_cast<unsigned long>(info.biSize));
        return HeaderCheck::Refused;
    }
    const int64_t width = info.biWidth;
    // Widened to 64 bits before llabs, so negating even the most negative 32-bit height fits.
    const int64_t height = std::llabs(int64_t(info.biHeight));
    // A zero height passes; convert_rows then writes no rows.
    if (width < 0 || width > kMaxTargaSide || height > kMaxTargaSide) {
        std::printf("\nERROR: Can't handle an image of %ld x %ld pixels (at most %lu x %lu)!\n",
                    long(info.biWidth), long(info.biHeight),
                    static_cast<unsigned long>(kMaxTargaSide),
                    static_cast<unsigned long>(kMaxTargaSide));
        return HeaderCheck::Refused;
    }
    // This is the only refusal that also prints the usage, whose text states the 16- or 256-colour
    // requirement.
    if (info.biBitCount != 4 && info.biBitCount != 8) {
        std::printf("\nInput image must be 16 or 256 colors !");
        return HeaderCheck::RefusedWithUsage;
    }
    if (info.biCompression != kUncompressed) {
        std::printf("\nERROR: Can't handle compressed BMP images!\n");
        return HeaderCheck::Refused;
    }
    // 1 << 4 = 16 entries for 4 bits, 1 << 8 = 256 for 8 bits.
    const uint32_t full_palette = 1u << info.biBitCount;
    if (info.biClrUsed > full_palette) {
        std::printf("\nERROR: BMP palette of %lu colors is too long (at most %lu)!\n",
                    static_cast<unsigned long>(info.biClrUsed),
                    static_cast<unsigned long>(full_palette));
        return HeaderCheck::Refused;
    }
    layout.bits_per_pixel = info.biBitCount;
    layout.width = uint16_t(width);
    layout.height = uint16_t(height);
    layout.top_to_bottom = info.biHeight < 0;
    layout.palette_entries = info.biClrUsed != 0 ? info.biClrUsed : full_palette;
    layout.extra_header_bytes = info.biSize - engine::kBitmapInfoHeaderSize;
    // For a 40-byte header and 256 entries: 14 + 40 + 256 × 4 = 1078.
    const uint32_t palette_end = uint32_t(engine::kBitmapFileHeaderSize + info.biSize +
                                          layout.palette_entries * engine::kRgbQuadSize);
    // An offset before the palette's end would put the pixels inside the headers; rejecting it
    // also keeps the subtraction below from wrapping.
    if (file_header.bfOffBits < palette_end) {
        std::printf("\nERROR: BMP pixel data offset %lu lies inside the headers or palette!\n",
                    static_cast<unsigned long>(file_header.bfOffBits));
        return HeaderCheck::Refused;
    }
    layout.gap_bytes = file_header.bfOffBits - palette_end;
    return HeaderCheck::Accepted;
}

// Reads the palette and moves on to the first row; fills the output's colour map and, for a
// 16-colour drawing, the depth table.
bool read_palette(ConversionFiles& files, const BmpLayout& layout, std::span<uint8_t> color_map,
                  DepthTable& depths) {
    std::array<engine::RGBQUAD, kPixportColors256> palette{};  // entries not in the file are 0
    // The larger headers' remaining fields sit between the 40 bytes already read and the palette.
    if (!skip_input(files, layout.extra_header_bytes, "the palette")) return false;
    // Reads only the entries the file holds; the rest of the array stays zero.
    if (!read_bmp_palette(files, std::span(palette).first(layout.palette_entries))) return false;
    if (!skip_input(files, layout.gap_bytes, "the first pixel row")) return false;
    // All 256 map entries are filled whatever the palette's length, because the Targa header
    // declares 256.
    for (size_t i = 0; i < kPixportMapEntries; ++i) {
        uint8_t* entry = &color_map[i * kMapEntryBytes];
        if (layout.bits_per_pixel == 4) {
            entry[0] = entry[1] = entry[2] = uint8_t(i);  // grey ramp under the depth levels
        } else {
            entry[0] = palette[i].rgbBlue;
            entry[1] = palette[i].rgbGreen;
            entry[2] = palette[i].rgbRed;
        }
    }
    // Only the first 16 entries count; a shorter palette contributes its zeroed entries here.
    if (layout.bits_per_pixel == 4)
        depths = depth_table(std::span(palette).first<kPixportColors16>());
    return true;
}

engine::TARGAFILEHEADER targa_header(const BmpLayout& layout) {
    engine::TARGAFILEHEADER header;
    // A colour map follows the header; run_pixport writes it right after.
    header.color_map_type = 1;
    header.image_type = engine::kTargaColorMapped;
    header.color_map_length = kPixportMapEntries;
    header.color_map_entry_size = kPixportMapEntryBits;
    header.width = layout.width;
    header.height = layout.height;
    header.pixel_depth = 8;
    // Rows go out in file order; a top-down BMP says so in the descriptor.
    header.image_descriptor = layout.top_to_bottom ? engine::kTargaTopToBottom : 0;
    return header;
}

bool convert_rows(ConversionFiles& files, const BmpLayout& layout, const DepthTable& depths) {
    // The BMP row is read at the padded length bmp_row_bytes gives, while each Targa row is
    // exactly width bytes, one index per pixel.
    std::vector<uint8_t> row(engine::bmp_row_bytes(layout.width, uint32_t(layout.bits_per_pixel)));
    std::vector<uint8_t> pixels(layout.width);
    for (long y = 0; y < layout.height; ++y) {
        print_line_progress("Converting", y);
        // y only labels a short read in its message; rows are read and written in file order.
        if (!read_input_line(files, row, y)) return false;
        convert_bmp_row(row, layout.bits_per_pixel, depths, pixels);
        if (!write_output(files, pixels)) return false;
    }
    print_progress_done();
    return true;
}

}  // namespace

DepthTable depth_table(std::span<const engine::RGBQUAD, kPixportColors16> palette) {
    DepthTable depths{};
    // Each of the 16 entries is looked up on its own; a negative result from accepted_color_depth
    // marks a refused colour and becomes level 0.
    for (size_t i = 0; i < depths.size(); ++i) {
        const int depth = engine::accepted_color_depth(palette[i].rgbRed, palette[i].rgbGreen,
                                                       palette[i].rgbBlue);
        depths[i] = depth < 0 ? 0 : uint8_t(depth);
    }
    return depths;
}

void convert_bmp_row(std::span<const uint8_t> row, int bits_per_pixel, const DepthTable& depths,
                     std::span<uint8_t> pixels) {
    // An 8-bit row keeps its first width bytes; the padding after them is dropped.
    if (bits_per_pixel == 8) {
        for (size_t x = 0; x < pixels.size(); ++x) pixels[x] = row[x];
        return;
    }
    // For x = 5 the pixel is the low four bits of row[2]; x = 4 takes that byte's high four bits.
    for (size_t x = 0; x < pixels.size(); ++x) {
        const uint8_t pair = row[x / 2];
        pixels[x] = depths[x % 2 == 0 ? pair >> 4 : pair & 0x0F];
    }
}

// The output is created only after both headers pass, so a refused input never makes a file.
int run_pixport(int argc, char** argv) {
    ConversionFiles files;
    if (!start_program(kPixport, argc, argv) || !open_program_input(kPixport, argc, argv, files))
        return kExitFailure;
    print_converting(files.input_name, files.output_name);
    engine::BITMAPFILEHEADER file_header;
    if (!read_bitmap_file_header(files, file_header)) return kExitFailure;
    // Checked before the information header is read, so an input that is not a BMP is reported as
    // such.
    if (file_header.bfType != engine::kBitmapFileType) {
        std::printf("\nERROR: Input file is not a BMP image (no \"BM\" signature)!\n");
        return kExitFailure;
    }
    engine::BITMAPINFOHEADER info_header;
    if (!read_bitmap_info_header(files, info_header)) return kExitFailure;
    BmpLayout layout;
    switch (check_headers(file_header, info_header, layout)) {
    case HeaderCheck::Accepted: break;
    case HeaderCheck::RefusedWithUsage: print_usage(kPixport, argc, argv); return kExitFailure;
    case HeaderCheck::Refused: return kExitFailure;
    }
    if (!create_program_output(kPixport, argc, argv, files)) return kExitFailure;
    // 256 entries × 3 bytes = 768, filled by read_palette before anything writes it.
    std::array<uint8_t, kPixportMapEntries * kMapEntryBytes> color_map;
    DepthTable depths{};
    // The chain follows the Targa's file order: header, colour map, pixel rows. read_palette must
    // run first, since it both fills the map and moves the input to the first row.
    if (!read_palette(files, layout, color_map, depths) ||
        !write_targa_header(files, targa_header(layout)) || !write_output(files, color_map) ||
        !convert_rows(files, layout, depths) || !close_conversion_files(files))
        return kExitFailure;
    print_finished();
    return kExitSuccess;
}

}  // namespace converters
