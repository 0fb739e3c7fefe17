// The PNG source: every colour type and bit depth through libspng, rows decoded in order as the
// line loop asks for them. Grey pictures without transparency are decoded as grey (8 or 16
// bits); everything else as RGBA (8 or 16 bits), so palette colours and transparency are applied.
// An interlaced picture has no row complete before the last pass: it is decoded whole when the
// header is read and its rows are then handed out in order.
#include <spng.h>

#include <cstring>
#include <memory>
#include <new>

#include "engine/source_decoder.h"
#include "engine/source_reader_internal.h"

namespace engine {

namespace {

// Bounds for the chunks besides the image data (text, profiles): the rest are refused, never
// held in memory.
constexpr std::size_t kMaxChunkBytes = std::size_t(1) << 26;
constexpr std::size_t kMaxChunkCacheBytes = std::size_t(1) << 26;

struct PngDecoder final : SourceDecoder {
    spng_ctx* context = nullptr;
    SourceStream stream;
    std::size_t row_bytes = 0;
    int height = 0;
    int next_row = 0;
    // Interlaced pictures: the whole picture as decoded.
    std::unique_ptr<uint8_t[]> whole;

    ~PngDecoder() override { spng_ctx_free(context); }

    int read_rows(int count, std::span<uint8_t> rows, std::string& problem) override {
        int done = 0;
        for (; done < count && next_row < height; ++done, ++next_row) {
            uint8_t* out = rows.data() + std::size_t(done) * row_bytes;
            if (whole) {
                std::memcpy(out, whole.get() + std::size_t(next_row) * row_bytes, row_bytes);
                continue;
            }
            const int status = spng_decode_row(context, out, row_bytes);
            if (status != 0 && status != SPNG_EOI) {
                problem = spng_strerror(status);
                return done;
            }
        }
        if (done < count) problem = "no rows left";
        return done;
    }
};

int read_from_stream(spng_ctx*, void* user, void* destination, std::size_t length) {
    auto* stream = static_cast<SourceStream*>(user);
    return stream->read(static_cast<uint8_t*>(destination), length) == length ? 0 : SPNG_IO_EOF;
}

void show_png_problem(Host& host, std::string_view what, int status) {
    std::string text = "Unable to read PNG source ";
    text += what;
    text += ": ";
    text += spng_strerror(status);
    show_source_error(host, text);
}

// Grey without a transparent colour stays grey; the rest becomes RGBA with transparency.
struct DecodedLayout {
    int format = SPNG_FMT_RGBA8;
    int flags = SPNG_DECODE_TRNS;
    int channels = 4;
    int bits = 8;
};

DecodedLayout choose_layout(spng_ctx* context, const spng_ihdr& header) {
    DecodedLayout layout;
    spng_trns transparency{};
    const bool has_transparency = spng_get_trns(context, &transparency) == 0;
    layout.bits = header.bit_depth == 16 ? 16 : 8;
    if (header.color_type == SPNG_COLOR_TYPE_GRAYSCALE && !has_transparency) {
        layout.format = header.bit_depth == 16 ? SPNG_FMT_PNG : SPNG_FMT_G8;
        layout.flags = 0;
        layout.channels = 1;
    } else {
        layout.format = header.bit_depth == 16 ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
    }
    return layout;
}

}  // namespace

bool read_png_source_header(Host& host, const SourceStream& stream, SourceImage& source) {
    auto decoder = std::shared_ptr<PngDecoder>(new (std::nothrow) PngDecoder());
    if (!decoder || !(decoder->context = spng_ctx_new(0))) {
        show_source_error(host, "Unable to read PNG source: out of memory");
        return false;
    }
    decoder->stream = stream;
    spng_ctx* context = decoder->context;
    spng_set_chunk_limits(context, kMaxChunkBytes, kMaxChunkCacheBytes);
    spng_set_png_stream(context, read_from_stream, &decoder->stream);

    spng_ihdr header{};
    if (const int status = spng_get_ihdr(context, &header)) {
        show_png_problem(host, "header", status);
        return false;
    }
    if (header.width > uint32_t(kMaxImageWidth) || header.height > uint32_t(kMaxImageHeight)) {
        show_source_error(host,
                          format_too_large("Image too large...\nMax Width = %d\nMax Height = %d"));
        return false;
    }
    const DecodedLayout layout = choose_layout(context, header);
    source.width = int(header.width);
    source.height = int(header.height);
    source.channels = layout.channels;
    source.sample_bits = layout.bits;
    source.file_row_bytes =
        uint64_t(source.width) * uint64_t(layout.channels) * uint64_t(layout.bits / 8);
    decoder->row_bytes = std::size_t(source.file_row_bytes);
    decoder->height = source.height;

    if (header.interlace_method == SPNG_INTERLACE_NONE) {
        if (const int status = spng_decode_image(context, nullptr, 0, layout.format,
                                                 layout.flags | SPNG_DECODE_PROGRESSIVE)) {
            show_png_problem(host, "data", status);
            return false;
        }
    } else {
        const std::size_t size = decoder->row_bytes * std::size_t(source.height);
        decoder->whole.reset(new (std::nothrow) uint8_t[size]);
        if (!decoder->whole) {
            show_source_error(
                host, "Unable to read PNG source: out of memory for the interlaced picture");
            return false;
        }
        if (const int status = spng_decode_image(context, decoder->whole.get(), size, layout.format,
                                                 layout.flags)) {
            show_png_problem(host, "data", status);
            return false;
        }
    }
    source.format = SourceFormat::Png;
    act_as_top_to_bottom_targa(source, header.color_type != SPNG_COLOR_TYPE_GRAYSCALE &&
                                           header.color_type != SPNG_COLOR_TYPE_GRAYSCALE_ALPHA);
    source.decoder = std::move(decoder);
    return true;
}

}  // namespace engine
