// The PNG source: every colour type and bit depth through libspng, rows decoded in order as the
// line loop asks for them. Grey pictures without transparency are decoded as grey (8 or 16
// bits); everything else as RGBA (8 or 16 bits), so palette colours and transparency are applied.
// An interlaced picture has no row complete before the last pass: it is decoded whole when the
// header is read and its rows are then handed out in order.
//
// When the rows as stored already are the rows as decoded (grey or RGBA, 8 or 16 bits, not
// interlaced), the file is read into memory (unless it is very large) and checked to its end,
// then its rows are decoded ahead: on several threads if its image data was written in
// independent runs (png_parallel_rows.h), else on one reader thread (png_stream_rows.h). Should
// the threads stop, the reader thread decodes the data again from its start, and the rows
// already given are skipped.
//
// Every path reads the file to its IEND, checking every chunk's CRC and the image data's
// Adler-32 (png_image_data.h): a damaged file is refused, whichever path read it.
#include <spng.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "engine/line_batches.h"
#include "engine/png_image_data.h"
#include "engine/png_parallel_rows.h"
#include "engine/png_stream_rows.h"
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
    ByteBlock block;                // the file from its start, as far as it is held
    std::size_t size = 0;           // bytes held
    bool keeping = true;            // bytes read from the stream are kept
    bool whole = false;             // the whole file is held
    std::size_t position = 0;       // of libspng's next read
    PngFileCheck* check = nullptr;  // follows what libspng reads

    // A regular file is mapped rather than read: its pages are those of the system's cache, with
    // no copy and no fresh pages to clear before the first row. (The job never writes over its
    // source in place: destinations are replaced by renaming.)
    const uint8_t* mapped = nullptr;

    HeldFile() = default;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() {
        if (mapped) ::munmap(const_cast<uint8_t*>(mapped), size);
    }
    const uint8_t* data() const { return mapped ? mapped : block.data(); }
    std::span<const uint8_t> bytes() const { return {data(), size}; }
    std::size_t held_bytes() const { return mapped ? 0 : block.capacity; }
    bool map_whole_file(uint64_t file_size) {
        if (!stream.file->is_seekable() || file_size <= size) return false;
        void* at = ::mmap(nullptr, std::size_t(file_size), PROT_READ, MAP_PRIVATE,
                          stream.file->descriptor(), 0);
        if (at == MAP_FAILED) return false;
        ::madvise(at, std::size_t(file_size), MADV_SEQUENTIAL);
        ::madvise(at, std::size_t(file_size), MADV_WILLNEED);
        mapped = static_cast<const uint8_t*>(at);
        size = std::size_t(file_size);
        block = ByteBlock{};
        whole = true;
        return true;
    }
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
        if (file_size && *file_size < kMaxFileInMemory && map_whole_file(*file_size)) return;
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
        if (held > 0) std::memcpy(out, data() + position, held);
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
        if (check) check->take({out, held + rest});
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
    // The image data held in memory, and the decoding ahead of its rows.
    PieceStream image_data;
    PngRowShape shape;
    std::unique_ptr<ParallelPngRows> parallel;
    std::unique_ptr<StreamPngRows> stream_rows;
    // The file as libspng reads it, checked to its end.
    std::unique_ptr<PngFileCheck> check;
    PngRowsByPath rows_by_path;
    bool parallel_started = false;

    ~PngDecoder() override {
        parallel.reset();
        stream_rows.reset();
        spng_ctx_free(context);
    }

    // The rows decoded on several threads; once they stop short, the reader thread decodes the
    // data from its start and drops the rows already given.
    int read_parallel_rows(int count, std::span<uint8_t> rows, std::string& problem) {
        const int wanted = std::min(count, height - next_row);
        const int got = parallel->take_rows(wanted, rows);
        next_row += got;
        rows_by_path.parallel += got;
        if (got < wanted) {
            parallel.reset();
            stream_rows = StreamPngRows::start(image_data, shape);
            if (!stream_rows) {
                problem = "out of memory";
                return got;
            }
            std::vector<uint8_t> skipped(row_bytes);
            for (int row = 0; row < next_row; ++row) {
                if (stream_rows->take_rows(1, skipped) == 1) continue;
                problem = stream_rows->problem();
                break;
            }
        }
        return got;
    }

    int read_stream_rows(int count, std::span<uint8_t> rows, std::string& problem) {
        const int wanted = std::min(count, height - next_row);
        const int got = stream_rows->take_rows(wanted, rows);
        next_row += got;
        rows_by_path.stream += got;
        if (got < wanted) problem = stream_rows->problem();
        return got;
    }

    // After libspng's last row: the rest of the file, to its IEND.
    bool finish_check(std::string& problem) {
        if (!check) return true;
        file.check = nullptr;
        std::vector<uint8_t> rest(std::size_t(1) << 16);
        while (!check->done()) {
            const std::size_t got = file.read(rest.data(), rest.size());
            check->take({rest.data(), got});
            if (got < rest.size()) break;
        }
        check->file_ended();
        problem = check->problem();
        check.reset();
        return problem.empty();
    }

    std::size_t held_bytes() const override {
        return (whole ? row_bytes * std::size_t(height) : 0) + file.held_bytes();
    }

    std::string_view path_taken() const override {
        if (parallel_started) return stream_rows ? kTracePngFallback : kTracePngParallel;
        return stream_rows ? kTracePngStream : kTracePngLibrary;
    }

    int read_rows(int count, std::span<uint8_t> rows, std::string& problem) override {
        int done = 0;
        if (parallel) {
            done = read_parallel_rows(count, rows, problem);
            if (!problem.empty()) return done;
        }
        if (stream_rows) {
            done += read_stream_rows(count - done, rows.subspan(std::size_t(done) * row_bytes),
                                     problem);
            if (done < count && problem.empty()) problem = "no rows left";
            return done;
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
            // The last row is given only once the file is known whole.
            if (next_row + 1 == height && !finish_check(problem)) return done;
            ++rows_by_path.library;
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

// The bytes the image data inflates to: every row (of every pass) with its filter byte.
uint64_t image_data_bytes(const spng_ihdr& header) {
    const uint64_t channels = header.color_type == SPNG_COLOR_TYPE_TRUECOLOR         ? 3
                              : header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ? 2
                              : header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ? 4
                                                                                     : 1;
    const auto pass_bytes = [&](uint64_t width, uint64_t height) {
        return width == 0 ? 0 : height * (1 + (width * channels * header.bit_depth + 7) / 8);
    };
    if (header.interlace_method == SPNG_INTERLACE_NONE)
        return pass_bytes(header.width, header.height);
    // The seven passes: first column and row, steps.
    constexpr uint32_t kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                        {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    uint64_t total = 0;
    for (const auto& pass : kPasses) {
        const auto steps = [](uint32_t size, uint32_t first, uint32_t step) {
            return size > first ? (size - first + step - 1) / step : 0;
        };
        total += pass_bytes(steps(header.width, pass[0], pass[2]),
                            steps(header.height, pass[1], pass[3]));
    }
    return total;
}

// Starts the decoding ahead when the file is held in memory and its rows are as stored:
// checks the file to its end first. False after a message when it is damaged.
bool start_decoding_ahead(Host& host, PngDecoder& decoder, const DecodedLayout& layout) {
    if (!layout.as_stored || !decoder.file.whole) return true;
    if (const std::string problem = gather_png_image_data(decoder.file.bytes(), decoder.image_data);
        !problem.empty()) {
        show_source_error(host, "Unable to read PNG source data: " + problem);
        return false;
    }
    decoder.check.reset();  // the file is checked: libspng reads no further
    decoder.file.check = nullptr;
    PngRowShape& shape = decoder.shape;
    shape.height = decoder.height;
    shape.row_bytes = decoder.row_bytes;
    shape.pixel_bytes = std::size_t(layout.channels * layout.bits / 8);
    shape.swap_to_host = layout.bits == 16;
    decoder.parallel = ParallelPngRows::start(decoder.image_data, shape, worker_thread_count(0));
    decoder.parallel_started = decoder.parallel != nullptr;
    if (!decoder.parallel) decoder.stream_rows = StreamPngRows::start(decoder.image_data, shape);
    if (!decoder.parallel && !decoder.stream_rows) {
        show_source_error(host, "Unable to read PNG source: out of memory");
        return false;
    }
    return true;
}

// Rows as the line loop asks for them: decoded ahead, or by libspng.
bool start_rows_in_order(Host& host, PngDecoder& decoder, const DecodedLayout& layout,
                         const HeldBound& bound) {
    const uint64_t pixels =
        uint64_t(decoder.row_bytes / std::size_t(layout.channels * layout.bits / 8)) *
        uint64_t(decoder.height);
    if (!bound.allows(decoder.file.held_bytes(), pixels, layout.channels == 1 ? 1 : 3)) {
        show_source_error(host,
                          std::string("Unable to read PNG source: ") + std::string(kTooMuchMemory));
        return false;
    }
    if (const int status = spng_decode_image(decoder.context, nullptr, 0, layout.format,
                                             layout.flags | SPNG_DECODE_PROGRESSIVE)) {
        show_png_problem(host, "data", status);
        return false;
    }
    return start_decoding_ahead(host, decoder, layout);
}

// An interlaced picture has no row complete before the last pass: decoded whole, then checked
// to the file's end.
bool decode_interlaced_whole(Host& host, PngDecoder& decoder, const DecodedLayout& layout,
                             const HeldBound& bound) {
    const std::size_t size = decoder.row_bytes * std::size_t(decoder.height);
    const uint64_t pixels =
        uint64_t(decoder.row_bytes / std::size_t(layout.channels * layout.bits / 8)) *
        uint64_t(decoder.height);
    if (!bound.allows(size, pixels, layout.channels == 1 ? 1 : 3)) {
        show_source_error(host,
                          std::string("Unable to read PNG source: ") + std::string(kTooMuchMemory));
        return false;
    }
    decoder.whole.reset(new (std::nothrow) uint8_t[size]);
    if (!decoder.whole) {
        show_source_error(host,
                          "Unable to read PNG source: out of memory for the interlaced picture");
        return false;
    }
    if (const int status = spng_decode_image(decoder.context, decoder.whole.get(), size,
                                             layout.format, layout.flags)) {
        show_png_problem(host, "data", status);
        return false;
    }
    if (std::string problem; !decoder.finish_check(problem)) {
        show_source_error(host, "Unable to read PNG source data: " + problem);
        return false;
    }
    return true;
}

}  // namespace

PngRowsByPath png_rows_by_path(const SourceImage& source) {
    const auto* decoder = dynamic_cast<const PngDecoder*>(source.decoder.get());
    return decoder ? decoder->rows_by_path : PngRowsByPath{};
}

bool read_png_source_header(Host& host, const SourceStream& stream, SourceImage& source,
                            const HeldBound& bound) {
    auto decoder = std::shared_ptr<PngDecoder>(new (std::nothrow) PngDecoder());
    if (!decoder || !(decoder->context = spng_ctx_new(0))) {
        show_source_error(host, "Unable to read PNG source: out of memory");
        return false;
    }
    decoder->file.stream = stream;
    decoder->check.reset(new (std::nothrow) PngFileCheck(0));
    if (!decoder->check) {
        show_source_error(host, "Unable to read PNG source: out of memory");
        return false;
    }
    decoder->file.check = decoder->check.get();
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
    decoder->check->expect_data_bytes(image_data_bytes(header));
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

    const bool decoding = header.interlace_method == SPNG_INTERLACE_NONE
                              ? start_rows_in_order(host, *decoder, layout, bound)
                              : decode_interlaced_whole(host, *decoder, layout, bound);
    if (!decoding) return false;
    source.format = SourceFormat::Png;
    act_as_top_to_bottom_targa(source, header.color_type != SPNG_COLOR_TYPE_GRAYSCALE &&
                                           header.color_type != SPNG_COLOR_TYPE_GRAYSCALE_ALPHA);
    source.decoder = std::move(decoder);
    return true;
}

}  // namespace engine
