// The PNG encoder: chunks, filtering, and the image data compressed in independent strips on a
// few threads. The calling thread fills the strips and writes the compressed ones in order; the
// helper threads only compress.
#include "engine/png_writer.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <new>
#include <optional>

#include "engine/trace.h"
#include "engine/worker_pool.h"

// ISA-L is x86 code: where it is missing (WebAssembly) palette rows go through zlib too.
#if __has_include(<isa-l/igzip_lib.h>)
#include <isa-l/igzip_lib.h>
#define TERVIX_HAS_ISAL 1
#else
#define TERVIX_HAS_ISAL 0
#endif

namespace engine {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t kStripBytes = std::size_t(1) << 18;  // raw bytes of a strip, about
// Palette rows (stereograms) are compressed at ISA-L's fastest level, five to seven times as fast
// as zlib's fastest on them for files a little larger (8191 x 8191: 3.7 MB where zlib made 3.1
// to 3.3), so the strips keep up with the rows. Grey and RGB rows stay with zlib's fastest: on
// smooth pictures its long matches read back four times as fast.
constexpr uint32_t kPaletteLevel = 0;
constexpr int kFilteredLevel = 1;
constexpr unsigned kMaxEncoderThreads = 8;
constexpr uint8_t kFilterNone = 0, kFilterSub = 1;
constexpr uint8_t kZlibHeader[2] = {0x78, 0x01};  // deflate, 32 KiB window, fastest level

void put_be32(uint8_t* out, uint32_t value) {
    out[0] = uint8_t(value >> 24);
    out[1] = uint8_t(value >> 16);
    out[2] = uint8_t(value >> 8);
    out[3] = uint8_t(value);
}

// The compression state of a helper and its output space, set up once: a zlib stream reset for
// every strip of filtered rows, or ISA-L's state (some 80 KB, so not on a stack) for palette rows.
struct Compressor {
    z_stream zlib{};
    bool zlib_ready = false;
#if TERVIX_HAS_ISAL
    isal_zstream isal{};
#endif
    std::unique_ptr<uint8_t[]> out;
    std::size_t out_capacity = 0;

    Compressor() = default;
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;
    ~Compressor() {
        if (zlib_ready) deflateEnd(&zlib);
    }
    bool prepare(std::size_t strip_bytes, bool with_zlib) {
        if (with_zlib && !zlib_ready) {
            if (deflateInit2(&zlib, kFilteredLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
                return false;
            zlib_ready = true;
        }
        if (out) return true;
        // Stored blocks at worst, and room for the end of a full flush.
        out_capacity = compressBound(uLong(strip_bytes)) + 16;
        out.reset(new (std::nothrow) uint8_t[out_capacity]);
        return out != nullptr;
    }
};

}  // namespace

struct PngEncoder {
    struct Strip {
        std::unique_ptr<uint8_t[]> raw;  // filtered rows, filter byte first
        std::size_t raw_bytes = 0;
        std::vector<uint8_t> packed;  // the deflate stream of the strip
        uLong adler = 0;
        bool last = false;
        bool compressed = false;
        bool failed = false;
    };

    FileHandle* file = nullptr;
    PngFormat format;
    PngRowOrder order = PngRowOrder::TopToBottom;
    std::size_t row_bytes = 0;
    std::size_t bytes_per_pixel = 1;  // for the Sub filter; 1 below 8 bits
    bool sub_filter = false;
    uint32_t strip_rows = 1;
    std::size_t strip_bytes = 0;  // raw bytes of a whole strip
    uint32_t strip_count = 0;
    uint32_t rows_taken = 0;
    std::vector<Strip> strips;  // by index in the picture, top first
    uint32_t next_to_write = 0;
    uLong adler_total = 1;  // of the strips written
    bool failed = false;

    // Strips handed to the pool's workers (at most 2 x helpers at once), the compressors free
    // to take (one per thread compressing at the same time, made when first needed) and the raw
    // buffers of compressed strips, kept for the strips to come.
    std::mutex mutex;
    unsigned helpers = 0;  // 0: the calling thread compresses every strip as it fills
    std::vector<std::unique_ptr<Compressor>> free_compressors;
    std::vector<std::unique_ptr<uint8_t[]>> spare_raw;
    WorkGroup strips_at_work;
    std::optional<TraceStage> stage;  // from the header to the end chunk

    ~PngEncoder() { strips_at_work.withdraw(); }
};

void PngEncoderDeleter::operator()(PngEncoder* encoder) const { delete encoder; }

namespace {

bool write_chunk(FileHandle& file, const char* type,
                 std::initializer_list<std::span<const uint8_t>> parts) {
    std::size_t length = 0;
    for (const auto& part : parts) length += part.size();
    uint8_t head[8];
    put_be32(head, uint32_t(length));
    std::memcpy(head + 4, type, 4);
    // libdeflate's sums are zlib's, many times faster.
    uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    for (const auto& part : parts)  // an empty part may have no address, which restarts the sum
        if (!part.empty()) crc = libdeflate_crc32(crc, part.data(), part.size());
    uint8_t tail[4];
    put_be32(tail, uint32_t(crc));
    if (!file.write_all(head)) return false;
    for (const auto& part : parts)
        if (!file.write_all(part)) return false;
    return file.write_all(tail);
}

// The deflate stream of a strip into compressor.out; false when it could not be made whole.
bool deflate_with_zlib(Compressor& compressor, const PngEncoder::Strip& strip,
                       std::size_t& packed_bytes) {
    z_stream& stream = compressor.zlib;
    if (deflateReset(&stream) != Z_OK) return false;
    stream.next_in = strip.raw.get();
    stream.avail_in = uInt(strip.raw_bytes);
    stream.next_out = compressor.out.get();
    stream.avail_out = uInt(compressor.out_capacity);
    const int status = deflate(&stream, strip.last ? Z_FINISH : Z_FULL_FLUSH);
    packed_bytes = compressor.out_capacity - stream.avail_out;
    return strip.last ? status == Z_STREAM_END
                      : status == Z_OK && stream.avail_in == 0 && stream.avail_out > 0;
}
bool deflate_with_isal(Compressor& compressor, const PngEncoder::Strip& strip,
                       std::size_t& packed_bytes) {
#if !TERVIX_HAS_ISAL
    return deflate_with_zlib(compressor, strip, packed_bytes);
#else
    isal_zstream& stream = compressor.isal;
    isal_deflate_init(&stream);
    stream.level = kPaletteLevel;
    stream.flush = FULL_FLUSH;
    stream.end_of_stream = strip.last ? 1 : 0;
    stream.next_in = strip.raw.get();
    stream.avail_in = uint32_t(strip.raw_bytes);
    stream.next_out = compressor.out.get();
    stream.avail_out = uint32_t(compressor.out_capacity);
    const int status = isal_deflate_stateless(&stream);
    packed_bytes = compressor.out_capacity - stream.avail_out;
    return status == COMP_OK && stream.avail_in == 0;
#endif
}

// Compresses one strip as a raw deflate stream: ended by a full flush, so the next strip's
// stream can follow it, or by the stream's end for the last strip.
void compress_strip(Compressor& compressor, const PngEncoder& encoder, PngEncoder::Strip& strip) {
    std::size_t packed_bytes = 0;
    const bool with_zlib = encoder.format.color != PngColor::Palette || !TERVIX_HAS_ISAL;
    strip.failed = !compressor.prepare(encoder.strip_bytes, with_zlib) ||
                   !(with_zlib ? deflate_with_zlib(compressor, strip, packed_bytes)
                               : deflate_with_isal(compressor, strip, packed_bytes));
    strip.packed.assign(compressor.out.get(), compressor.out.get() + packed_bytes);
    strip.adler = libdeflate_adler32(1, strip.raw.get(), strip.raw_bytes);
}

// Compresses strip `index` with a compressor free to take, on any thread, and gives back the
// compressor and the strip's raw space.
void compress_strip_at_work(PngEncoder& encoder, uint32_t index) {
    std::unique_ptr<Compressor> compressor;
    {
        const std::lock_guard lock(encoder.mutex);
        if (!encoder.free_compressors.empty()) {
            compressor = std::move(encoder.free_compressors.back());
            encoder.free_compressors.pop_back();
        }
    }
    if (!compressor) compressor.reset(new (std::nothrow) Compressor());
    PngEncoder::Strip& strip = encoder.strips[index];
    if (compressor)
        compress_strip(*compressor, encoder, strip);
    else
        strip.failed = true;
    const std::lock_guard lock(encoder.mutex);
    encoder.spare_raw.push_back(std::move(strip.raw));
    if (compressor) encoder.free_compressors.push_back(std::move(compressor));
    strip.compressed = true;
}

// Writes the compressed strips that are next in the picture: the zlib header before the first,
// the combined checksum after the last.
bool write_ready_strips(PngEncoder& encoder) {
    for (;;) {
        PngEncoder::Strip* strip = nullptr;
        {
            std::lock_guard lock(encoder.mutex);
            if (encoder.next_to_write < encoder.strip_count &&
                encoder.strips[encoder.next_to_write].compressed)
                strip = &encoder.strips[encoder.next_to_write];
        }
        if (!strip) return true;
        if (strip->failed) return false;
        encoder.adler_total =
            adler32_combine(encoder.adler_total, strip->adler, z_off_t(strip->raw_bytes));
        uint8_t check[4];
        put_be32(check, uint32_t(encoder.adler_total));
        const std::span<const uint8_t> header =
            encoder.next_to_write == 0 ? std::span(kZlibHeader) : std::span<const uint8_t>();
        const std::span<const uint8_t> trailer =
            strip->last ? std::span(check) : std::span<const uint8_t>();
        if (!write_chunk(*encoder.file, "IDAT", {header, strip->packed, trailer})) return false;
        std::vector<uint8_t>().swap(strip->packed);
        ++encoder.next_to_write;
    }
}

// Hands a full strip to the pool's workers (or compresses it here without helpers), keeping no
// more than two strips per helper at work: past that, the calling thread compresses a waiting
// strip itself, so memory stays bounded however fast rows come and however busy the workers are.
void submit_strip(PngEncoder& encoder, uint32_t index) {
    if (encoder.helpers == 0) {
        compress_strip_at_work(encoder, index);
        return;
    }
    encoder.strips_at_work.keep_at_most(2 * std::size_t(encoder.helpers) - 1);
    encoder.strips_at_work.offer([&encoder, index] { compress_strip_at_work(encoder, index); });
}

uint32_t strip_first_row(const PngEncoder& encoder, uint32_t index) {
    return index * encoder.strip_rows;
}
uint32_t strip_row_count(const PngEncoder& encoder, uint32_t index) {
    return std::min(encoder.strip_rows, encoder.format.height - strip_first_row(encoder, index));
}

// Raw space for a strip: that of a strip already compressed, else new.
bool give_raw_space(PngEncoder& encoder, PngEncoder::Strip& strip) {
    {
        std::lock_guard lock(encoder.mutex);
        if (!encoder.spare_raw.empty()) {
            strip.raw = std::move(encoder.spare_raw.back());
            encoder.spare_raw.pop_back();
            return true;
        }
    }
    strip.raw.reset(new (std::nothrow) uint8_t[encoder.strip_bytes]);
    return strip.raw != nullptr;
}

// Puts one row, filtered, into its strip; false when the strip's memory cannot be had.
bool take_row(PngEncoder& encoder, const uint8_t* row) {
    const uint32_t picture_row = encoder.order == PngRowOrder::TopToBottom
                                     ? encoder.rows_taken
                                     : encoder.format.height - 1 - encoder.rows_taken;
    const uint32_t index = picture_row / encoder.strip_rows;
    PngEncoder::Strip& strip = encoder.strips[index];
    const std::size_t filtered = encoder.row_bytes + 1;
    if (!strip.raw) {
        if (!give_raw_space(encoder, strip)) return false;
        strip.raw_bytes = filtered * strip_row_count(encoder, index);
        strip.last = index + 1 == encoder.strip_count;
    }
    uint8_t* out =
        strip.raw.get() + std::size_t(picture_row - strip_first_row(encoder, index)) * filtered;
    if (encoder.sub_filter) {
        out[0] = kFilterSub;
        const std::size_t step = encoder.bytes_per_pixel;
        std::memcpy(out + 1, row, std::min(step, encoder.row_bytes));
        for (std::size_t i = step; i < encoder.row_bytes; ++i)
            out[1 + i] = uint8_t(row[i] - row[i - step]);
    } else {
        out[0] = kFilterNone;
        std::memcpy(out + 1, row, encoder.row_bytes);
    }
    ++encoder.rows_taken;
    // The strip is full when its last row in the order of arrival has come.
    const bool full =
        encoder.order == PngRowOrder::TopToBottom
            ? picture_row + 1 == strip_first_row(encoder, index) + strip_row_count(encoder, index)
            : picture_row == strip_first_row(encoder, index);
    if (full) submit_strip(encoder, index);
    return true;
}

}  // namespace

bool png_format_is_valid(const PngFormat& format) {
    if (format.width == 0 || format.height == 0 || format.width > kMaxPngDimension ||
        format.height > kMaxPngDimension)
        return false;
    switch (format.color) {
    case PngColor::Grey:
        return format.bit_depth == 1 || format.bit_depth == 8 || format.bit_depth == 16;
    case PngColor::Rgb: return format.bit_depth == 8;
    case PngColor::Palette:
        return (format.bit_depth == 1 || format.bit_depth == 4 || format.bit_depth == 8) &&
               !format.palette.empty() &&
               format.palette.size() <= (std::size_t(1) << format.bit_depth);
    }
    return false;
}

std::size_t png_row_bytes(const PngFormat& format) {
    const std::size_t samples = format.color == PngColor::Rgb ? 3 : 1;
    return (std::size_t(format.width) * samples * std::size_t(format.bit_depth) + 7) / 8;
}

PngEncoderPtr start_png(FileHandle& file, const PngFormat& format, PngRowOrder order,
                        unsigned threads, std::string& problem) {
    if (!png_format_is_valid(format)) {
        problem = "the picture's size, colour type or palette cannot be written";
        return nullptr;
    }
    PngEncoderPtr encoder(new (std::nothrow) PngEncoder());
    if (!encoder) {
        problem = "out of memory";
        return nullptr;
    }
    encoder->file = &file;
    encoder->format = format;
    encoder->order = order;
    encoder->row_bytes = png_row_bytes(format);
    encoder->sub_filter = format.color != PngColor::Palette && format.bit_depth >= 8;
    encoder->bytes_per_pixel = std::max<std::size_t>(
        1, (format.color == PngColor::Rgb ? 3 : 1) * std::size_t(format.bit_depth) / 8);
    encoder->strip_rows =
        uint32_t(std::clamp<std::size_t>(kStripBytes / (encoder->row_bytes + 1), 1, format.height));
    encoder->strip_bytes = std::size_t(encoder->strip_rows) * (encoder->row_bytes + 1);
    encoder->strip_count = (format.height + encoder->strip_rows - 1) / encoder->strip_rows;
    encoder->strips.resize(encoder->strip_count);

    uint8_t header[13];
    put_be32(header, format.width);
    put_be32(header + 4, format.height);
    header[8] = uint8_t(format.bit_depth);
    header[9] = uint8_t(format.color);
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, no interlace
    bool written = file.write_all(kSignature) && write_chunk(file, "IHDR", {header});
    if (written && format.color == PngColor::Palette) {
        std::vector<uint8_t> palette;
        for (const RgbColor& colour : format.palette)
            palette.insert(palette.end(), colour.begin(), colour.end());
        written = write_chunk(file, "PLTE", {palette});
    }
    if (!written) {
        problem = "the header could not be written";
        return nullptr;
    }
    threads = std::min({threads, kMaxEncoderThreads, encoder->strip_count});
    encoder->helpers = threads > 1 ? threads : 0;
    encoder->stage.emplace("png strips");
    return encoder;
}

bool add_png_rows(PngEncoder& encoder, std::span<const uint8_t> rows) {
    if (encoder.failed) return false;
    const std::size_t count = rows.size() / encoder.row_bytes;
    for (std::size_t i = 0; i < count && !encoder.failed; ++i) {
        if (encoder.rows_taken >= encoder.format.height ||
            !take_row(encoder, rows.data() + i * encoder.row_bytes))
            encoder.failed = true;
    }
    if (!encoder.failed && !write_ready_strips(encoder)) encoder.failed = true;
    return !encoder.failed;
}

bool finish_png(PngEncoder& encoder) {
    if (!encoder.failed && encoder.rows_taken == encoder.format.height) {
        encoder.strips_at_work.wait();
    } else {
        encoder.failed = true;
        encoder.strips_at_work.withdraw();
    }
    if (encoder.stage) {
        encoder.stage->threads = encoder.strips_at_work.peak_on_workers() + 1;
        encoder.stage.reset();
    }
    if (!encoder.failed && !write_ready_strips(encoder)) encoder.failed = true;
    if (!encoder.failed && encoder.next_to_write != encoder.strip_count) encoder.failed = true;
    if (!encoder.failed && !write_chunk(*encoder.file, "IEND", {})) encoder.failed = true;
    return !encoder.failed;
}

}  // namespace engine
