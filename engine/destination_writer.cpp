// Creating the destination and writing the headers of Black & White, Random Color and Custom
// Color RDS; the dispatch by style and format.
#include "engine/destination_writer.h"

#include <fcntl.h>

#include <algorithm>

#include "engine/destination_writer_internal.h"

namespace engine {

// Colour map sizes: 2 for Black & White, the 16 fixed colours of targa_palette_color for Random
// Color, and all 256 entries for Custom Color and any other style.
int targa_map_entries(int16_t style) {
    if (style == kBlackWhite) return 2;
    return style == kRandomColor ? 16 : kPaletteSize;  // the fixed map of Random Color
}

// Bits per PNG pixel, the fewest that index the same 2, 16 or 256 entries as targa_map_entries.
int png_palette_bits(int16_t style) {
    if (style == kBlackWhite) return 1;
    return style == kRandomColor ? 4 : 8;
}

void show_destination_error(Host& host, std::string_view text) {
    host.message_box(text, kDestinationErrorCaption, MessageIcon::Stop);
}

bool create_destination(Host& host, AtomicDestination& destination, std::string_view path) {
    // "-" is standard output (a PNG destination), which gets only a whole picture.
    if (path == "-") destination.hold_for(FileHandle(::fcntl(1, F_DUPFD_CLOEXEC, 0)));
    // For "-" the destination holds a close-on-exec duplicate of descriptor 1, so closing it
    // leaves standard output itself open.
    if (path == "-" ? destination.file().is_open() : destination.open(path)) return true;
    show_destination_error(host, "Unable to open destination file");
    return false;
}

bool write_bmp_headers(Host& host, FileHandle& file, const SourceImage& source, int bits_per_pixel,
                       std::span<const uint8_t> palette) {
    // The pixels start after both headers and the palette; for example, a Black & White palette of
    // two 4-byte quads puts them 8 bytes past the headers.
    const uint32_t offset =
        uint32_t(kBitmapFileHeaderSize + kBitmapInfoHeaderSize + palette.size());
    BITMAPFILEHEADER file_header;
    // 32-bit arithmetic as the format holds it; 8191 × 32767 rows of 8192 bytes still fit.
    file_header.bfSize =
        offset + uint32_t(bmp_row_bytes(uint32_t(source.width), uint32_t(bits_per_pixel))) *
                     uint32_t(source.height);
    file_header.bfOffBits = offset;
    std::array<uint8_t, kBitmapFileHeaderSize> file_bytes{};
    encode_bitmap_file_header(file_header, file_bytes);
    // Seeking to 0 first puts the headers at the file's start whatever was written before. Each
    // failing step shows its own message and stops, so there is only one box.
    if (!file.seek(0) || !file.write_all(file_bytes)) {
        show_destination_error(host, "Unable to write destination BITMAPFILEHEADER");
        return false;
    }
    BITMAPINFOHEADER info;
    info.biWidth = source.width;
    // A positive height, as BMP defines it, means the rows are stored bottom to top.
    info.biHeight = source.height;
    info.biBitCount = uint16_t(bits_per_pixel);
    std::array<uint8_t, kBitmapInfoHeaderSize> info_bytes{};
    encode_bitmap_info_header(info, info_bytes);
    if (!file.write_all(info_bytes)) {
        show_destination_error(host, "Unable to write destination BITMAPINFOHEADER");
        return false;
    }
    if (!file.write_all(palette)) {
        show_destination_error(host, "Unable to write destination palette");
        return false;
    }
    return true;
}

bool write_targa_headers(Host& host, FileHandle& file, const SourceImage& source,
                         TARGAFILEHEADER header, std::span<const uint8_t> color_map) {
    // The image ID follows the header, so its length goes in id_length for readers to skip it
    // before the colour map.
    header.id_length = uint8_t(kTargaImageId.size());
    header.color_map_first_entry = 0;
    header.width = uint16_t(source.width);
    header.height = uint16_t(source.height);
    // Targa sources, and PNG and JPEG sources that act as a top-to-bottom Targa, pass on their
    // origin and row order. Any other source gets origin 0 and descriptor 0, that is, rows bottom
    // to top.
    const bool from_targa = is_targa_like(source.format);  // PNG, JPEG: a top-to-bottom Targa
    header.x_origin = from_targa ? source.targa_header.x_origin : 0;
    header.y_origin = from_targa ? source.targa_header.y_origin : 0;
    header.image_descriptor = from_targa ? source.targa_header.image_descriptor : 0;
    std::array<uint8_t, kTargaHeaderSize> bytes{};
    encode_targa_header(header, bytes);
    const std::span<const uint8_t> id(reinterpret_cast<const uint8_t*>(kTargaImageId.data()),
                                      kTargaImageId.size());
    if (!file.seek(0) || !file.write_all(bytes) || !file.write_all(id) ||
        !file.write_all(color_map)) {
        show_destination_error(host, "Unable to write destination TARGAFILEHEADER");
        return false;
    }
    return true;
}

bool write_bmp_header(Host& host, FileHandle& file, const Settings& settings,
                      const SourceImage& source, const ColorArrays& colors,
                      std::span<uint8_t> image_line) {
    const bool black_white = settings.output_style == kBlackWhite;
    const std::size_t entries = black_white ? 2 : kPaletteSize;
    // The palette is built in the first bytes of image_line (8 for Black & White, 1024 otherwise),
    // so image_line must hold that many.
    const std::span<uint8_t> palette = image_line.first(entries * kRgbQuadSize);
    for (std::size_t i = 0; i < entries; ++i) {
        RGBQUAD quad;
        if (black_white) {
            const uint8_t level = i == 0 ? 0 : 255;
            quad = {level, level, level, 0};
        } else {
            // RGBQUAD order is blue, green, red, then a zero byte.
            quad = {uint8_t(colors.blue[i]), uint8_t(colors.green[i]), uint8_t(colors.red[i]), 0};
        }
        encode_rgb_quad(quad, palette.subspan(i * kRgbQuadSize));
    }
    return write_bmp_headers(host, file, source, black_white ? 1 : 8, palette);
}

uint32_t targa_palette_color(const Settings& settings, const ColorArrays& colors, int index) {
    if (settings.output_style == kBlackWhite) return index == 0 ? 0 : 0xFFFFFF;
    // Random Color uses a fixed map: bit 0 of the index gives red, bit 1 green and bit 2 blue, at
    // 255 for indices 0-7 and 128 for 8-15. For example, 3 is 0xFFFF00 and 11 is 0x808000.
    if (settings.output_style == kRandomColor) {
        const uint32_t full = index < 8 ? 255 : 128;
        return ((index & 1) ? full << 16 : 0) | ((index & 2) ? full << 8 : 0) |
               ((index & 4) ? full : 0);
    }
    const auto i = std::size_t(index);
    return uint32_t(uint8_t(colors.red[i])) << 16 | uint32_t(uint8_t(colors.green[i])) << 8 |
           uint8_t(colors.blue[i]);
}

bool true_color_rows_are_grey(const Settings& settings, const BackgroundImage* background) {
    // Outside Dual-Image only Black & White is grey; a Dual-Image picture is grey only over a
    // Targa background of the greyscale type.
    if (settings.output_style != kDualImage) return settings.output_style == kBlackWhite;
    return background != nullptr && background->format == BackgroundFormat::Targa &&
           background->targa_header.image_type == kTargaGreyscale;
}

bool write_true_color_targa_header(Host& host, FileHandle& file, const SourceImage& source,
                                   bool grey) {
    TARGAFILEHEADER header;
    header.image_type = grey ? kTargaGreyscale : kTargaTrueColor;
    header.pixel_depth = grey ? 8 : 24;
    // The rows keep the source's order; the pixels hold no alpha bits.
    SourceImage rows_as_source = source;
    rows_as_source.targa_header.image_descriptor &= kTargaTopToBottom | kTargaRightToLeft;
    return write_targa_headers(host, file, rows_as_source, header, {});
}

bool write_targa_header(Host& host, FileHandle& file, const Settings& settings,
                        const SourceImage& source, const ColorArrays& colors,
                        std::span<uint8_t> image_line) {
    const int entries = targa_map_entries(settings.output_style);
    const std::span<uint8_t> map = image_line.first(std::size_t(entries) * 3);
    for (int i = 0; i < entries; ++i) {
        const uint32_t rgb = targa_palette_color(settings, colors, i);
        uint8_t* entry = map.data() + std::ptrdiff_t(i) * 3;  // blue, green, red
        entry[0] = uint8_t(rgb);
        entry[1] = uint8_t(rgb >> 8);
        entry[2] = uint8_t(rgb >> 16);
    }
    TARGAFILEHEADER header;
    // A mapped Targa: a colour map of `entries` 24-bit entries, starting at entry 0 (set by
    // write_targa_headers), and one byte per pixel as the index.
    header.color_map_type = 1;
    header.image_type = kTargaColorMapped;
    header.color_map_length = uint16_t(entries);
    header.color_map_entry_size = 24;
    header.pixel_depth = 8;
    return write_targa_headers(host, file, source, header, map);
}

bool write_destination_header(Host& host, FileHandle& file, const Settings& settings,
                              const SourceImage& source, const ColorArrays& colors,
                              const BackgroundImage* background, std::span<uint8_t> image_line) {
    // Oversampling is checked before the style, so it decides the header for every style,
    // Dual-Image included. A BMP destination is refused because the oversampled rows are true
    // colour.
    if (settings.oversample > 1) {
        if (!settings.destination_is_targa) {
            show_destination_error(host, kOversampleNeedsTrueColorMessage);
            return false;
        }
        return write_true_color_targa_header(host, file, source,
                                             true_color_rows_are_grey(settings, background));
    }
    if (settings.output_style == kDualImage) {
        // The background is checked here before either dual writer dereferences it.
        if (background == nullptr) {
            show_destination_error(host, "Dual-Image Stereogram needs a background image");
            return false;
        }
        return settings.destination_is_targa
                   ? write_dual_targa_header(host, file, source, *background, image_line)
                   : write_dual_bmp_header(host, file, source, *background, image_line);
    }
    // Any other style gets a mapped header, its palette taken from colors or from the fixed map.
    return settings.destination_is_targa
               ? write_targa_header(host, file, settings, source, colors, image_line)
               : write_bmp_header(host, file, settings, source, colors, image_line);
}

}  // namespace engine
