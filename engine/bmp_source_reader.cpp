// The 16-colour BMP source: header checks, palette to depth table, rows to depth lines.
#include "engine/image_checks.h"
#include "engine/source_reader_internal.h"

namespace engine {

namespace {

constexpr std::string_view kPaletteRefusedMessage =
    "Unable to use this source palette.  Suggest you create your drawing with Paintbrush and use "
    "the TERVIX.PAL palette file.  If you ARE using Paintbrush and TERVIX.PAL, this means that "
    "TERVIX is not capable of working with 16-color BMP files created using your graphics "
    "driver.  Please try another driver.  If this doesn't work, please contact the authors.";

// Fills the palette depth table from the palette read at the header's palette offset. Entries
// past biClrUsed are not in the file and stand for depth 0.
bool read_palette_depths(Host& host, FileHandle& file, const BITMAPINFOHEADER& info,
                         uint32_t entries, SourceImage& source) {
    std::array<uint8_t, kBmpSourcePaletteEntries * kRgbQuadSize> bytes{};
    const std::span<uint8_t> palette(bytes.data(), entries * kRgbQuadSize);
    if (!file.seek(bmp_palette_offset(info)) || !file.read_exact(palette)) {
        show_source_error(host, "Unable to read source palette");
        return false;
    }
    for (uint32_t index = 0; index < entries; ++index) {
        RGBQUAD quad;
        decode_rgb_quad(palette.subspan(index * kRgbQuadSize), quad);
        const int depth = accepted_color_depth(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
        if (depth < 0) {
            show_source_error(host, kPaletteRefusedMessage);
            return false;
        }
        source.palette_depth[index] = uint8_t(depth);
    }
    return true;
}

}  // namespace

bool read_bmp_source_header(Host& host, FileHandle& file,
                            std::span<const uint8_t, kBitmapFileHeaderSize> file_header_bytes,
                            SourceImage& source) {
    BITMAPFILEHEADER file_header;
    decode_bitmap_file_header(file_header_bytes, file_header);

    std::array<uint8_t, kBitmapInfoHeaderSize> info_bytes{};
    BITMAPINFOHEADER info;
    if (!file.read_exact(info_bytes) || !decode_bitmap_info_header(info_bytes, info)) {
        show_source_error(host, "Unable to read source BITMAPINFOHEADER");
        return false;
    }
    if (!is_supported_bmp_info_header_size(info.biSize)) {
        show_source_error(host, "Source file has an unsupported BITMAPINFOHEADER size");
        return false;
    }
    // The whole 32-bit fields are checked, so that no width or height is cut to 16 bits; a
    // negative height (rows stored top to bottom) is refused here too.
    if (info.biWidth < 0 || info.biWidth > kMaxImageWidth || info.biHeight < 0 ||
        info.biHeight > kMaxImageHeight) {
        show_source_error(host,
                          format_too_large("Image to large...\nMax Width = %d\nMax Height = %d"));
        return false;
    }
    if (info.biWidth == 0 || info.biHeight == 0) {
        show_source_error(host, kNoPixelsMessage);
        return false;
    }
    source.width = info.biWidth;
    source.height = info.biHeight;
    if (info.biBitCount != kBmpSourceBitsPerPixel) {
        show_source_error(host, "Source file must be 16-color");
        return false;
    }
    if (info.biCompression != 0) {
        show_source_error(host, "Source file must be uncompressed");
        return false;
    }
    if (info.biClrUsed > uint32_t(kBmpSourcePaletteEntries)) {
        show_source_error(host, "Source palette has more than 16 colors");
        return false;
    }
    const uint32_t entries = info.biClrUsed != 0 ? info.biClrUsed : kBmpSourcePaletteEntries;
    if (!read_palette_depths(host, file, info, entries, source)) return false;

    if (file_header.bfOffBits < bmp_palette_end(info, entries)) {
        show_source_error(host, "Source file's pixel data offset lies inside its header");
        return false;
    }
    source.file_row_bytes = bmp_row_bytes(uint32_t(source.width), kBmpSourceBitsPerPixel);
    if (!file.seek(file_header.bfOffBits)) {
        show_source_error(host, kLineReadMessage);
        return false;
    }
    return true;
}

void decode_bmp_source_row(const SourceImage& source, const Settings& settings,
                           std::span<const uint8_t> row, std::span<int16_t> overlay) {
    // A row is whole groups of eight pixels (four bytes), so the last group may give entries
    // for padding nibbles past the width; nothing reads them.
    std::array<int16_t, kBmpSourcePaletteEntries> depth{};
    for (std::size_t i = 0; i < depth.size(); ++i)
        depth[i] = int16_t(settings.invert_depth ? 255 - source.palette_depth[i]
                                                 : source.palette_depth[i]);
    int16_t* out = overlay.data();
    const int16_t first = depth[row[0] >> 4];
    for (int i = 0; i < source_lead_in(settings); ++i) *out++ = first;
    for (const uint8_t value : row) {
        *out++ = depth[value >> 4];
        *out++ = depth[value & 0x0F];
    }
}

}  // namespace engine
