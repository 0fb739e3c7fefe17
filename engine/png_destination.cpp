/*
 * Builds a PNG format that copies the destination the picture stands for (palette, colour type,
 * bit depth, row order and mirroring), starts the encoder with it, then turns each random-dot or
 * Dual-Image line into a PNG row and passes rows on until the stream is finished.
 * write_png_destination_header must run first: it resets the PngDestination and sets the format,
 * mirror, four_bit_indices and encoder that the packing and adding functions read. Adding and
 * finishing report failure when no encoder was started.
 */
#include "engine/png_destination.h"

#include <algorithm>

#include "engine/destination_writer_internal.h"

namespace engine {

namespace {

// The descriptor of the Targa destination it stands for: the source's when it is a Targa file
// (PNG and JPEG sources act as top-to-bottom Targa files), else 0 (a BMP source under a Targa
// background).
uint8_t own_targa_descriptor(const SourceImage& source) {
    return is_targa_like(source.format) ? source.targa_header.image_descriptor : 0;
}

RgbColor from_quad(const RGBQUAD& quad) { return {quad.rgbRed, quad.rgbGreen, quad.rgbBlue}; }

// Black & White gets the two entries black then white. Otherwise the palette has as many entries
// as the Targa colour map or kPaletteSize, cut to what the bit depth can index: at 4 bits, at most
// 16. Colours not from the Targa map are the low bytes of the colour arrays put together as
// 0xRRGGBB.
void set_random_dot_format(const Settings& settings, bool own_targa, const ColorArrays& colors,
                           PngFormat& format) {
    format.color = PngColor::Palette;
    format.bit_depth = png_palette_bits(settings.output_style);
    if (settings.output_style == kBlackWhite) {
        format.palette = {RgbColor{0, 0, 0}, RgbColor{255, 255, 255}};
        return;
    }
    const int entries = std::min(
        own_targa ? targa_map_entries(settings.output_style) : kPaletteSize, 1 << format.bit_depth);
    for (int i = 0; i < entries; ++i) {
        const uint32_t rgb = own_targa ? targa_palette_color(settings, colors, i)
                                       : uint32_t(uint8_t(colors.red[std::size_t(i)])) << 16 |
                                             uint32_t(uint8_t(colors.green[std::size_t(i)])) << 8 |
                                             uint8_t(colors.blue[std::size_t(i)]);
        // Splitting 0xRRGGBB back into bytes gives the same red, green, blue order for both
        // sources.
        format.palette.push_back({uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    }
}

// Always 8 bits per sample. A BMP background keeps 16 palette entries at 4 bits per pixel and 256
// otherwise, and a colour-mapped Targa keeps kMaxBackgroundPaletteEntries. Any other Targa is RGB
// when true colour and grey otherwise.
void set_dual_format(const BackgroundImage& background, PngDestination& destination) {
    PngFormat& format = destination.format;
    format.bit_depth = 8;
    if (background.format == BackgroundFormat::Bmp) {
        // As the BMP destination: 16 colours for a 4-bit background, else 256; the colours it
        // does not have are black.
        destination.four_bit_indices = background.bits_per_pixel == 4;
        const std::size_t entries = destination.four_bit_indices ? 16 : 256;
        format.color = PngColor::Palette;
        for (std::size_t i = 0; i < entries; ++i)
            format.palette.push_back(from_quad(background.palette[i]));
    } else if (background.targa_header.image_type == kTargaColorMapped) {
        format.color = PngColor::Palette;
        for (std::size_t i = 0; i < kMaxBackgroundPaletteEntries; ++i)
            format.palette.push_back(from_quad(background.palette[i]));
    } else {
        format.color =
            background.targa_header.image_type == kTargaTrueColor ? PngColor::Rgb : PngColor::Grey;
    }
}

// Palette indices packed `Bits` to a pixel, the leftmost in the top bits of a byte and the last
// byte padded with zeros; from right to left when `Mirror`.
template <int Bits, bool Mirror>
void pack_indices(const int16_t* line, std::size_t width, uint8_t* row) {
    // Whole bytes come first, then one padded byte for the rest: at 4 bits and width 5 there are
    // two full bytes, and the third holds pixel 4 in its top nibble and zeros below.
    constexpr std::size_t per_byte = 8 / Bits;
    constexpr unsigned mask = (1u << Bits) - 1;
    // An index is masked to its low `Bits` bits. With `Mirror`, output position x reads line[width
    // - 1 - x].
    auto at = [&](std::size_t x) { return unsigned(line[Mirror ? width - 1 - x : x]) & mask; };
    const std::size_t whole = width / per_byte;
    for (std::size_t byte = 0; byte < whole; ++byte) {
        unsigned packed = 0;
        for (std::size_t i = 0; i < per_byte; ++i)
            packed = packed << Bits | at(byte * per_byte + i);
        row[byte] = uint8_t(packed);
    }
    if (const std::size_t rest = width % per_byte) {
        unsigned packed = 0;
        for (std::size_t i = 0; i < per_byte; ++i)
            packed = packed << Bits | (i < rest ? at(whole * per_byte + i) : 0);
        row[whole] = uint8_t(packed);
    }
}

}  // namespace

// Without a background this falls back to the source's kind, even for the Dual-Image style.
bool own_destination_is_targa(const Settings& settings, const SourceImage& source,
                              const BackgroundImage* background) {
    if (settings.output_style == kDualImage && background)
        return background->format != BackgroundFormat::Bmp;
    return is_targa_like(source.format);
}

Settings png_picture_settings(const Settings& settings, const SourceImage& source,
                              const BackgroundImage* background) {
    Settings own = settings;
    // Only destination_is_targa changes, and only for a PNG destination.
    if (settings.destination_is_png)
        own.destination_is_targa = own_destination_is_targa(settings, source, background) ? 1 : 0;
    return own;
}

bool write_png_destination_header(Host& host, FileHandle& file, const Settings& settings,
                                  const SourceImage& source, const ColorArrays& colors,
                                  const BackgroundImage* background, unsigned threads,
                                  PngDestination& destination) {
    // The reset keeps an earlier encoder or palette from carrying over.
    destination = PngDestination{};
    destination.dual = settings.output_style == kDualImage;
    if (destination.dual && !background) {
        show_destination_error(host, "Dual-Image Stereogram needs a background image");
        return false;
    }
    const bool own_targa = own_destination_is_targa(settings, source, background);
    PngFormat& format = destination.format;
    format.width = uint32_t(source.width);
    format.height = uint32_t(source.height);
    if (destination.dual)
        set_dual_format(*background, destination);
    else
        set_random_dot_format(settings, own_targa, colors, format);
    // Oversampling replaces any palette set-up with 8-bit grey or RGB, for both styles.
    if (settings.oversample > 1) {  // the mean colours of sub-pixels
        format.color =
            true_color_rows_are_grey(settings, background) ? PngColor::Grey : PngColor::Rgb;
        format.bit_depth = 8;
        format.palette.clear();
    }
    // BMP rows are stored bottom to top; a Targa file's as its descriptor says.
    const uint8_t descriptor = own_targa ? own_targa_descriptor(source) : 0;
    destination.mirror = own_targa && (descriptor & kTargaRightToLeft) != 0;
    const PngRowOrder order = own_targa && (descriptor & kTargaTopToBottom) != 0
                                  ? PngRowOrder::TopToBottom
                                  : PngRowOrder::BottomToTop;
    std::string problem;
    destination.encoder = start_png(file, format, order, threads, problem);
    if (destination.encoder) return true;
    show_destination_error(host, "Unable to write destination PNG header: " + problem);
    return false;
}

// Bit depths 1 and 4 pack that many bits per index, and every other depth packs one byte per
// index. `line` must hold `width` entries.
void pack_png_destination_row(const PngDestination& destination, std::span<const int16_t> line,
                              std::span<uint8_t> row) {
    const std::size_t width = destination.format.width;
    const bool mirror = destination.mirror;
    switch (destination.format.bit_depth) {
    case 1:
        return mirror ? pack_indices<1, true>(line.data(), width, row.data())
                      : pack_indices<1, false>(line.data(), width, row.data());
    case 4:
        return mirror ? pack_indices<4, true>(line.data(), width, row.data())
                      : pack_indices<4, false>(line.data(), width, row.data());
    default:
        return mirror ? pack_indices<8, true>(line.data(), width, row.data())
                      : pack_indices<8, false>(line.data(), width, row.data());
    }
}

// Each column picks a pixel of the background row, and a negative or out-of-range column takes
// pixel 0. RGB writes the bytes of 0xRRGGBB. Otherwise one byte is written: the low nibble for a
// 16-colour BMP background, and the low byte for a grey value or a 256-entry index.
void pack_png_dual_row(const PngDestination& destination, std::span<const uint32_t> background_row,
                       std::span<const int16_t> columns, std::span<uint8_t> row) {
    const std::size_t width = destination.format.width;
    const bool mirror = destination.mirror;
    for (std::size_t x = 0; x < width; ++x) {
        const int16_t column = columns[mirror ? width - 1 - x : x];
        const uint32_t pixel =
            background_row[column >= 0 && std::size_t(column) < background_row.size()
                               ? std::size_t(column)
                               : 0];
        if (destination.format.color == PngColor::Rgb) {
            row[3 * x] = uint8_t(pixel >> 16);
            row[3 * x + 1] = uint8_t(pixel >> 8);
            row[3 * x + 2] = uint8_t(pixel);
        } else {
            row[x] = uint8_t(destination.four_bit_indices ? pixel & 0x0F : pixel);
        }
    }
}

std::size_t add_png_destination_rows(PngDestination& destination, std::span<const uint8_t> rows) {
    // The count is either all bytes or none, so the caller can compare it with what it offered.
    return destination.encoder && add_png_rows(*destination.encoder, rows) ? rows.size() : 0;
}

bool finish_png_destination(PngDestination& destination) {
    return destination.encoder && finish_png(*destination.encoder);
}

}  // namespace engine
