// The PNG source: every colour type and bit depth through libspng, rows decoded in order as the
// line loop asks for them. Grey pictures without transparency are decoded as grey (8 or 16
// bits); everything else as RGBA (8 or 16 bits), so palette colours and transparency are applied.
// An interlaced picture has no row complete before the last pass: it is decoded whole when the
// header is read and its rows are then handed out in order.
//
// When the rows as stored already are the rows as decoded (grey or RGBA, 8 or 16 bits, not
// interlaced), the file is read into memory (unless it is very large) and, if its image data was
// written in independent runs, the rows are decoded ahead on several threads
// (png_parallel_rows.h); should that stop, libspng decodes the file again from its start, and
// the rows already given are skipped.
#include <spng.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "engine/line_batches.h"
#include "engine/png_image_data.h"
#include "engine/png_parallel_rows.h"
#include "engine/source_decoder.h"
#include "engine/source_reader_internal.h"
#include "engine/trace.h"

namespace engine {

namespace {

// Bounds for the chunks besides the image data (text, profiles): the rest are refused, never
// held in memory.
constexpr std::size_t kMaxChunkBytes = std::size_t(1) << 26;
constexpr std::size_t kMaxChunkCacheBytes = std::size_t(1) << 26;
// A larger file is read as it is decoded, by libspng alone.
constexpr std::size_t kMaxFileInMemory = std::size_t(1) << 28;

// The file as libspng reads it. Up to the choice of the decoder, what libspng reads is kept;
// for the decoding ahead the rest of the file is then read into memory too.
struct HeldFile {
    SourceStream stream;
    ByteBlock block;           // the file from its start, as far as it is held
    std::size_t size = 0;      // bytes held
    bool keeping = true;       // bytes read from the stream are kept
    bool whole = false;        // the whole file is held
    std::size_t position = 0;  // of libspng's next read

    std::span<const uint8_t> bytes() const { return {block.data(), size}; }
    // Room for `more` bytes past those held; the block doubles, so that its pages are seldom
    // touched afresh.
    bool make_room(std::size_t more) {
        if (size + more <= block.capacity) return true;
        ByteBlock bigger;
        if (!bigger.reserve(std::max(size + more, 2 * block.capacity))) return false;
        if (size > 0) std::memcpy(bigger.data(), block.data(), size);
        block = std::move(bigger);
        return true;
    }
    void stop_keeping() { keeping = false; }
    // Reads the rest of the file into memory, up to a bound.
    void hold_the_rest() {
        if (!keeping) return;  // what was read is not all held
        keeping = false;
        const std::optional<uint64_t> file_size = stream.file->size();
        if (file_size && *file_size<kMaxFileInMemory&& * file_size> size)
            make_room(std::size_t(*file_size) - size + 1);  // +1: the end is seen at once
        while (size < kMaxFileInMemory && make_room(1)) {
            const std::size_t room = block.capacity - size;
            const std::size_t got = stream.read(block.data() + size, room);
            size += got;
            if (got < room) {
                whole = true;
                return;
            }
        }
    }
    std::size_t read(uint8_t* out, std::size_t wanted) {
        const std::size_t held = std::min(wanted, size - std::min(position, size));
        if (held > 0) std::memcpy(out, block.data() + position, held);
        std::size_t rest = 0;
        if (held < wanted && !whole) {
            rest = stream.read(out + held, wanted - held);
            if (keeping && make_room(rest)) {
                std::memcpy(block.data() + size, out + held, rest);
                size += rest;
            } else {
                keeping = false;
            }
        }
        position += held + rest;
        return held + rest;
    }
};

struct PngDecoder final : SourceDecoder {
    spng_ctx* context = nullptr;
    HeldFile file;
    std::size_t row_bytes = 0;
    int height = 0;
    int next_row = 0;
    // Interlaced pictures: the whole picture as decoded.
    std::unique_ptr<uint8_t[]> whole;
    std::unique_ptr<ParallelPngRows> parallel;
    bool parallel_started = false;
    bool parallel_stopped = false;  // libspng decodes the rows after those given

    ~PngDecoder() override {
        parallel.reset();
        spng_ctx_free(context);
    }

    // The rows decoded ahead; once they stop short, libspng takes over after skipping them.
    int read_parallel_rows(int count, std::span<uint8_t> rows, std::string& problem) {
        const int wanted = std::min(count, height - next_row);
        const int got = parallel->take_rows(wanted, rows);
        next_row += got;
        if (got < wanted) {
            parallel.reset();
            parallel_stopped = true;
            std::vector<uint8_t> skipped(row_bytes);
            for (int row = 0; row < next_row; ++row) {
                const int status = spng_decode_row(context, skipped.data(), row_bytes);
                if (status == 0) continue;
                if (status != SPNG_EOI) problem = spng_strerror(status);
                break;
            }
        }
        return got;
    }

    std::string_view path_taken() const override {
        if (!parallel_started) return kTracePngLibrary;
        return parallel_stopped ? kTracePngFallback : kTracePngParallel;
    }

    int read_rows(int count, std::span<uint8_t> rows, std::string& problem) override {
        int done = 0;
        if (parallel) {
            done = read_parallel_rows(count, rows, problem);
            if (!problem.empty()) return done;
        }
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

int read_from_file(spng_ctx*, void* user, void* destination, std::size_t length) {
    auto* file = static_cast<HeldFile*>(user);
    return file->read(static_cast<uint8_t*>(destination), length) == length ? 0 : SPNG_IO_EOF;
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
    bool as_stored = false;  // the decoded rows are the stored rows (16-bit: byte order aside)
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
    layout.as_stored =
        header.interlace_method == SPNG_INTERLACE_NONE && header.bit_depth >= 8 &&
        (layout.channels == 1 || header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
    return layout;
}

// Starts the decoding ahead when the file allows it; otherwise libspng decodes every row.
void start_parallel_rows(PngDecoder& decoder, const DecodedLayout& layout) {
    PieceStream stream;
    if (!layout.as_stored || !decoder.file.whole ||
        !gather_png_image_data(decoder.file.bytes(), stream))
        return;
    PngRowShape shape;
    shape.height = decoder.height;
    shape.row_bytes = decoder.row_bytes;
    shape.pixel_bytes = std::size_t(layout.channels * layout.bits / 8);
    shape.swap_to_host = layout.bits == 16;
    decoder.parallel = ParallelPngRows::start(std::move(stream), shape, worker_thread_count(0));
    decoder.parallel_started = decoder.parallel != nullptr;
}

}  // namespace

bool read_png_source_header(Host& host, const SourceStream& stream, SourceImage& source) {
    auto decoder = std::shared_ptr<PngDecoder>(new (std::nothrow) PngDecoder());
    if (!decoder || !(decoder->context = spng_ctx_new(0))) {
        show_source_error(host, "Unable to read PNG source: out of memory");
        return false;
    }
    decoder->file.stream = stream;
    spng_ctx* context = decoder->context;
    spng_set_chunk_limits(context, kMaxChunkBytes, kMaxChunkCacheBytes);
    spng_set_png_stream(context, read_from_file, &decoder->file);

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
    if (layout.as_stored)
        decoder->file.hold_the_rest();
    else
        decoder->file.stop_keeping();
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
        start_parallel_rows(*decoder, layout);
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
