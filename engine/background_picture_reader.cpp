// Dual-Image backgrounds from PNG and JPEG pictures. The picture is decoded whole when the header
// is read, since the lines take its rows again and again (line y takes row y mod height). It acts
// as the Targa background stored top to bottom with the same values: a palette PNG as Type 1 (its
// palette the colour map), a grey PNG or JPEG as Type 3, every other picture as Type 2. Grey
// samples of fewer than 8 bits are scaled to 0..255, a 16-bit sample v becomes round(v / 257),
// and alpha is left out, as the alpha bits of a 32-bit Targa background are.
#include <spng.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "engine/background_reader_internal.h"
#include "engine/line_batches.h"
#include "engine/png_image_data.h"
#include "engine/source_decoder.h"

namespace engine {

namespace {

// Bounds for the chunks besides the image data (text, profiles): the rest are refused.
constexpr std::size_t kMaxChunkBytes = std::size_t(1) << 26;
constexpr std::size_t kMaxChunkCacheBytes = std::size_t(1) << 26;

constexpr std::string_view kTooLargeMessage =
    "Background image is too large: at most 3000 x 32767 pixels";

struct SpngContext {
    spng_ctx* context = spng_ctx_new(0);
    ~SpngContext() { spng_ctx_free(context); }
};

// The file as libspng reads it, checked to its IEND as it goes.
struct CheckedStream {
    SourceStream stream;
    PngFileCheck check{0};

    std::size_t read(uint8_t* out, std::size_t length) {
        const std::size_t got = stream.read(out, length);
        check.take({out, got});
        return got;
    }
    // After the last row: the rest of the file. The problem, or empty.
    std::string finish() {
        std::array<uint8_t, std::size_t(1) << 14> rest;
        while (!check.done()) {
            const std::size_t got = stream.read(rest.data(), rest.size());
            check.take({rest.data(), got});
            if (got < rest.size()) break;
        }
        check.file_ended();
        return check.problem();
    }
};

int read_from_stream(spng_ctx*, void* user, void* destination, std::size_t length) {
    auto* stream = static_cast<CheckedStream*>(user);
    return stream->read(static_cast<uint8_t*>(destination), length) == length ? 0 : SPNG_IO_EOF;
}

void show_format_problem(Host& host, std::string_view format, std::string_view problem) {
    std::string text = "Unable to read ";
    text.append(format).append(" background: ").append(problem);
    show_background_error(host, text);
}

// Gives the background the header of the top-to-bottom Targa it acts as, and its pixel block.
bool act_as_top_to_bottom_targa(Host& host, uint32_t width, uint32_t height, uint8_t image_type,
                                BackgroundImage& background) {
    if (!check_background_width(host, width)) return false;
    if (height < 1 || height > uint32_t(kMaxImageHeight)) {
        show_background_error(host, kTooLargeMessage);
        return false;
    }
    TARGAFILEHEADER& header = background.targa_header;
    header.image_type = image_type;
    header.color_map_type = image_type == kTargaColorMapped ? 1 : 0;
    header.color_map_length =
        uint16_t(image_type == kTargaColorMapped ? background.palette_entries : 0);
    header.color_map_entry_size = image_type == kTargaColorMapped ? 24 : 0;
    header.pixel_depth = image_type == kTargaTrueColor ? 24 : 8;
    header.width = uint16_t(width);
    header.height = uint16_t(height);
    header.image_descriptor = kTargaTopToBottom;
    background.format = BackgroundFormat::Targa;
    background.width = int(width);
    background.height = int(height);
    background.bits_per_pixel = header.pixel_depth;
    background.file_row_bytes = uint64_t(width) * (header.pixel_depth / 8);
    const std::size_t bytes = std::size_t(background.file_row_bytes) * std::size_t(height);
    background.pixels = std::shared_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]);
    if (background.pixels) return true;
    show_background_error(host, "Error trying to allocate memory for Background");
    return false;
}

// Sample `index` of a row as libspng gives it in the PNG's own format: packed below 8 bits,
// 16-bit samples in host byte order.
uint32_t png_sample(const uint8_t* row, std::size_t index, int bits) {
    if (bits == 8) return row[index];
    if (bits == 16) {
        uint16_t value;
        std::memcpy(&value, row + 2 * index, 2);
        return value;
    }
    const std::size_t bit = index * std::size_t(bits);
    return (row[bit / 8] >> (8 - bits - int(bit % 8))) & ((1u << bits) - 1);
}

uint8_t eight_bit_level(uint32_t sample, int bits) {
    if (bits == 16) return uint8_t((sample + 128) / 257);
    return uint8_t(sample * 255 / ((1u << bits) - 1));  // 1, 2, 4 and 8 bits: exact
}

std::size_t samples_per_pixel(uint8_t color_type) {
    switch (color_type) {
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA: return 4;
    case SPNG_COLOR_TYPE_TRUECOLOR: return 3;
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA: return 2;
    default: return 1;
    }
}

// One decoded row into the background's pixels: palette indices, grey levels or red, green, blue.
void keep_png_row(const spng_ihdr& header, const uint8_t* row, uint8_t* out, int width) {
    const int bits = header.bit_depth;
    const std::size_t samples = samples_per_pixel(header.color_type);
    for (std::size_t x = 0; x < std::size_t(width); ++x) {
        if (header.color_type == SPNG_COLOR_TYPE_INDEXED) {
            out[x] = uint8_t(png_sample(row, x, bits));
        } else if (samples >= 3) {
            for (std::size_t c = 0; c < 3; ++c)
                out[3 * x + c] = eight_bit_level(png_sample(row, x * samples + c, bits), bits);
        } else {
            out[x] = eight_bit_level(png_sample(row, x * samples, bits), bits);
        }
    }
}

bool read_png_palette(Host& host, spng_ctx* context, BackgroundImage& background) {
    spng_plte palette{};
    if (const int status = spng_get_plte(context, &palette)) {
        show_format_problem(host, "PNG", spng_strerror(status));
        return false;
    }
    background.palette_entries =
        int(std::min<uint32_t>(palette.n_entries, kMaxBackgroundPaletteEntries));
    for (int i = 0; i < background.palette_entries; ++i) {
        const spng_plte_entry& entry = palette.entries[i];
        background.palette[std::size_t(i)] = {entry.blue, entry.green, entry.red, 0};
    }
    return true;
}

uint8_t png_image_type(uint8_t color_type) {
    if (color_type == SPNG_COLOR_TYPE_INDEXED) return kTargaColorMapped;
    if (color_type == SPNG_COLOR_TYPE_GRAYSCALE || color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA)
        return kTargaGreyscale;
    return kTargaTrueColor;
}

// Decodes the rows in the PNG's own format: row by row, or whole when interlaced (no row is
// complete before the last pass).
bool decode_png_rows(Host& host, spng_ctx* context, const spng_ihdr& header,
                     BackgroundImage& background) {
    std::size_t size = 0;
    if (const int status = spng_decoded_image_size(context, SPNG_FMT_PNG, &size)) {
        show_format_problem(host, "PNG", spng_strerror(status));
        return false;
    }
    const std::size_t row_bytes = size / header.height;
    const bool whole = header.interlace_method != SPNG_INTERLACE_NONE;
    if (whole && size > kMaxBackgroundDecodeBytes) {
        show_format_problem(host, "PNG", kTooMuchMemory);
        return false;
    }
    // Zeroed: the library merges the passes of packed samples into the bytes it finds.
    const std::unique_ptr<uint8_t[]> decoded(new (std::nothrow)
                                                 uint8_t[whole ? size : row_bytes]());
    if (!decoded) {
        show_background_error(host, "Error trying to allocate memory for Background");
        return false;
    }
    const int flags = whole ? 0 : SPNG_DECODE_PROGRESSIVE;
    if (const int status = spng_decode_image(context, whole ? decoded.get() : nullptr,
                                             whole ? size : 0, SPNG_FMT_PNG, flags)) {
        show_format_problem(host, "PNG", spng_strerror(status));
        return false;
    }
    const std::size_t out_bytes = std::size_t(background.file_row_bytes);
    for (int y = 0; y < background.height; ++y) {
        const uint8_t* row = decoded.get() + (whole ? std::size_t(y) * row_bytes : 0);
        if (!whole) {
            const int status = spng_decode_row(context, decoded.get(), row_bytes);
            if (status != 0 && status != SPNG_EOI) {
                show_format_problem(host, "PNG", spng_strerror(status));
                return false;
            }
        }
        keep_png_row(header, row, background.pixels.get() + std::size_t(y) * out_bytes,
                     background.width);
    }
    return true;
}

}  // namespace

bool read_png_background(Host& host, const SourceStream& stream, BackgroundImage& background) {
    SpngContext png;
    if (!png.context) {
        show_format_problem(host, "PNG", "out of memory");
        return false;
    }
    CheckedStream input{stream};
    spng_set_chunk_limits(png.context, kMaxChunkBytes, kMaxChunkCacheBytes);
    spng_set_png_stream(png.context, read_from_stream, &input);
    spng_ihdr header{};
    if (const int status = spng_get_ihdr(png.context, &header)) {
        show_format_problem(host, "PNG", spng_strerror(status));
        return false;
    }
    if (header.color_type == SPNG_COLOR_TYPE_INDEXED &&
        !read_png_palette(host, png.context, background))
        return false;
    if (!act_as_top_to_bottom_targa(host, header.width, header.height,
                                    png_image_type(header.color_type), background) ||
        !decode_png_rows(host, png.context, header, background))
        return false;
    if (const std::string problem = input.finish(); !problem.empty()) {
        show_format_problem(host, "PNG", problem);
        return false;
    }
    return true;
}

bool read_jpeg_background(Host& host, const SourceStream& stream, BackgroundImage& background) {
    HeldMessages reader;
    SourceImage picture;
    if (!read_jpeg_source_header(reader, stream, picture, HeldBound{kMaxBackgroundDecodeBytes})) {
        // The decoder speaks of a source; its reason is what counts here.
        constexpr std::string_view kPrefix = "Unable to read JPEG source: ";
        const std::string problem =
            reader.messages.empty() ? std::string() : reader.messages.front().text;
        if (problem.starts_with(kPrefix))
            show_format_problem(host, "JPEG", std::string_view(problem).substr(kPrefix.size()));
        else
            show_background_error(host, kTooLargeMessage);
        return false;
    }
    const bool colour = picture.channels == 3;
    if (!act_as_top_to_bottom_targa(host, uint32_t(picture.width), uint32_t(picture.height),
                                    colour ? kTargaTrueColor : kTargaGreyscale, background))
        return false;
    const std::size_t row_bytes = std::size_t(background.file_row_bytes);
    for (int y = 0; y < background.height; ++y) {
        std::string problem;
        const std::span<uint8_t> row(background.pixels.get() + std::size_t(y) * row_bytes,
                                     row_bytes);
        if (picture.decoder->read_rows(1, row, problem) != 1) {
            show_format_problem(host, "JPEG", problem);
            return false;
        }
    }
    return true;
}

}  // namespace engine
