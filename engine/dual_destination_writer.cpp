// Destination header and lines of a Dual-Image Stereogram, which follow the background image:
// its format, its palette or colour map, and its pixels at the columns the generator chose.
#include <algorithm>

#include "engine/destination_writer_internal.h"

namespace engine {

namespace {

constexpr std::string_view kTypeMismatchMessage =
    "Destination file must be same type as Background.";

// Any bits_per_pixel other than 4 is written as 8, so a 1-bit background gets an 8-bit destination
// whose extra palette entries are black.
int dual_bmp_bits_per_pixel(const BackgroundImage& background) {
    return background.bits_per_pixel == 4 ? 4 : 8;
}

// A true-colour background gives 24-bit pixels; colour-mapped, greyscale and any other type give
// one byte per pixel.
int dual_targa_pixel_depth(const BackgroundImage& background) {
    return background.targa_header.image_type == kTargaTrueColor ? 24 : 8;
}

// The background pixel at `column`; a column outside the background reads column 0.
uint32_t pixel_at(std::span<const uint32_t> background_row, int16_t column) {
    // A column outside the row, such as 120 or -1 in a row of 100 pixels, reads index 0 instead of
    // past the row's ends.
    const std::size_t index =
        column >= 0 && std::size_t(column) < background_row.size() ? std::size_t(column) : 0;
    return background_row[index];
}

}  // namespace

// The flag picks Targa or BMP. On a mismatch the message is shown and false stops the header
// writer before anything reaches the file.
bool dual_destination_matches_background(Host& host, bool destination_is_targa,
                                         const BackgroundImage& background) {
    const BackgroundFormat format =
        destination_is_targa ? BackgroundFormat::Targa : BackgroundFormat::Bmp;
    if (background.format == format) return true;
    show_destination_error(host, kTypeMismatchMessage);
    return false;
}

bool write_dual_bmp_header(Host& host, FileHandle& file, const SourceImage& source,
                           const BackgroundImage& background, std::span<uint8_t> image_line) {
    if (!dual_destination_matches_background(host, false, background)) return false;
    const int bits = dual_bmp_bits_per_pixel(background);
    // There are 2^bits palette entries, 16 or 256, each kRgbQuadSize bytes, built at the front of
    // image_line, which must hold them all.
    const std::size_t entries = std::size_t(1) << bits;
    const std::span<uint8_t> palette = image_line.first(entries * kRgbQuadSize);
    // The background's colours; entries it does not have (a 2-colour background) are black.
    for (std::size_t i = 0; i < entries; ++i)
        encode_rgb_quad(background.palette[i], palette.subspan(i * kRgbQuadSize));
    return write_bmp_headers(host, file, source, bits, palette);
}

bool write_dual_targa_header(Host& host, FileHandle& file, const SourceImage& source,
                             const BackgroundImage& background, std::span<uint8_t> image_line) {
    if (!dual_destination_matches_background(host, true, background)) return false;
    TARGAFILEHEADER header;
    header.color_map_type = background.targa_header.color_map_type;
    header.image_type = background.targa_header.image_type;
    header.pixel_depth = uint8_t(dual_targa_pixel_depth(background));
    // map_bytes stays 0 unless the image type is colour-mapped, so a true-colour or greyscale
    // destination gets an empty map.
    std::size_t map_bytes = 0;
    if (header.image_type == kTargaColorMapped) {
        header.color_map_length = uint16_t(background.palette_entries);
        // Each entry is three bytes (blue, green, red), matching the 24-bit entry size; for
        // example, 16 entries fill 48 bytes of image_line.
        header.color_map_entry_size = 24;
        for (int i = 0; i < background.palette_entries; ++i) {
            const RGBQUAD& quad = background.palette[std::size_t(i)];
            image_line[map_bytes++] = quad.rgbBlue;
            image_line[map_bytes++] = quad.rgbGreen;
            image_line[map_bytes++] = quad.rgbRed;
        }
    }
    return write_targa_headers(host, file, source, header, image_line.first(map_bytes));
}

std::size_t dual_row_bytes(const Settings& settings, const BackgroundImage& background,
                           uint32_t width) {
    // PNG rows: one byte per pixel (palette index or grey), three for a true-colour background.
    if (settings.destination_is_png || settings.destination_is_targa)
        return std::size_t(width) * std::size_t(dual_targa_pixel_depth(background) / 8);
    // For a BMP row, bmp_row_bytes gives the row length at 4 or 8 bits, padding included.
    return std::size_t(bmp_row_bytes(width, uint32_t(dual_bmp_bits_per_pixel(background))));
}

void pack_dual_row(bool destination_is_targa, const BackgroundImage& background,
                   std::span<const uint32_t> background_row, std::span<const int16_t> columns,
                   std::span<uint8_t> row) {
    const std::size_t width = columns.size();
    // Targa rows use 8 or 24 bits and BMP rows 4 or 8, so only a BMP destination reaches the
    // nibble branch.
    const int bits = destination_is_targa ? dual_targa_pixel_depth(background)
                                          : dual_bmp_bits_per_pixel(background);
    std::fill(row.begin(), row.end(), uint8_t{0});  // BMP padding is zero
    // Zeroing the row first lets this branch OR each nibble into place. Even x takes the high
    // nibble: x = 0 and x = 1 share row[0].
    if (bits == 4) {
        for (std::size_t x = 0; x < width; ++x)
            row[x >> 1] |=
                uint8_t((pixel_at(background_row, columns[x]) & 0x0F) << ((x & 1) ? 0 : 4));
    } else if (bits == 8) {
        for (std::size_t x = 0; x < width; ++x)
            row[x] = uint8_t(pixel_at(background_row, columns[x]));
    } else {  // 24-bit Targa: blue, green, red
        for (std::size_t x = 0; x < width; ++x) {
            // The low byte of the background value goes first, then bits 8 to 15, then bits 16 to
            // 23, giving blue, green, red order on disk.
            const uint32_t rgb = pixel_at(background_row, columns[x]);
            row[3 * x] = uint8_t(rgb);
            row[3 * x + 1] = uint8_t(rgb >> 8);
            row[3 * x + 2] = uint8_t(rgb >> 16);
        }
    }
}

}  // namespace engine
