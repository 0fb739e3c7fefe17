// PNG sources whose image data was written in independent runs are decoded ahead on several
// threads, those with one stream on a reader thread. Whatever the file, the rows must be exactly
// those libspng gives when it decodes the file row by row; a damaged file is refused, whichever
// path reads it.
#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/picture.h"
#include "engine/png_image_data.h"
#include "engine/png_parallel_rows.h"
#include "engine/png_writer.h"
#include "engine/source_decoder.h"
#include "engine/worker_pool.h"
#include "engine/source_reader_internal.h"
#include "image_test_support.h"

namespace engine {
namespace {

using engine_test::Bytes;
using engine_test::OpenedSource;
using engine_test::scratch_path;
using engine_test::write_file;

struct SegmentedPng {
    uint32_t width = 0, height = 0;
    uint8_t color_type = 0;  // 0 grey, 2 RGB (decoded as RGBA by libspng), 6 RGBA
    uint8_t bit_depth = 8;
    std::size_t strip_bytes = 0;  // raw bytes between full flushes; 0: one stream
    int level = 1;
    bool all_sub = false;            // every row filtered Sub, else the five filters in turn
    bool plant_flush_marks = false;  // 00 00 FF FF in the data, seen as is in stored blocks
};

void put_be32(Bytes& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

void put_chunk(Bytes& out, const char* type, const uint8_t* data, std::size_t size) {
    put_be32(out, uint32_t(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    put_be32(out, uint32_t(crc32_z(0, out.data() + start, size + 4)));
}

std::size_t row_bytes_of(const SegmentedPng& f) {  // as decoded
    return std::size_t(f.width) * (f.color_type == 0 ? 1 : 4) * (f.bit_depth / 8);
}
std::size_t stored_row_bytes(const SegmentedPng& f) {
    return std::size_t(f.width) *
           (f.color_type == 2   ? 3
            : f.color_type == 6 ? 4
                                : 1) *
           (f.bit_depth / 8);
}

// Stored rows of small, repeating values (so deflate finds matches), each with its filter byte.
Bytes filtered_rows(const SegmentedPng& f) {
    std::mt19937 random(f.width * 31 + f.height);
    const std::size_t stride = stored_row_bytes(f) + 1;
    Bytes raw(stride * f.height);
    for (std::size_t y = 0; y < f.height; ++y) {
        raw[y * stride] = f.all_sub ? 1 : uint8_t(y % 5);
        for (std::size_t i = 1; i < stride; ++i) raw[y * stride + i] = uint8_t(random() % 6 * 40);
    }
    if (f.plant_flush_marks) {
        for (std::size_t at = 4500; at + 4 < raw.size(); at += 4500) {
            if (at % stride < 2 || at % stride > stride - 4) continue;  // keep filter bytes
            std::memcpy(raw.data() + at, "\x00\x00\xFF\xFF", 4);
        }
    }
    return raw;
}

Bytes zlib_stream_of(const SegmentedPng& f, const Bytes& raw) {
    z_stream stream{};
    deflateInit(&stream, f.level);
    Bytes out(deflateBound(&stream, uLong(raw.size())) + raw.size() / 8 + 1024);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    const std::size_t strip = f.strip_bytes ? f.strip_bytes : raw.size();
    for (std::size_t at = 0; at < raw.size(); at += strip) {
        const std::size_t size = std::min(strip, raw.size() - at);
        stream.next_in = const_cast<uint8_t*>(raw.data() + at);
        stream.avail_in = uInt(size);
        deflate(&stream, at + size == raw.size() ? Z_FINISH : Z_FULL_FLUSH);
    }
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The file, its image data in IDAT chunks of 8000 bytes.
Bytes make_segmented_png(const SegmentedPng& f) {
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes header;
    put_be32(header, f.width);
    put_be32(header, f.height);
    header.insert(header.end(), {f.bit_depth, f.color_type, 0, 0, 0});
    put_chunk(png, "IHDR", header.data(), header.size());
    const Bytes stream = zlib_stream_of(f, filtered_rows(f));
    for (std::size_t at = 0; at < stream.size(); at += 8000)
        put_chunk(png, "IDAT", stream.data() + at, std::min<std::size_t>(8000, stream.size() - at));
    put_chunk(png, "IEND", nullptr, 0);
    return png;
}

// Changes the byte at `at` of the image data (counted from the first IDAT chunk's data) and
// mends that chunk's CRC, so that only the zlib stream is damaged.
Bytes with_damaged_data(Bytes png, std::size_t at) {
    std::size_t chunk = 33;  // after the signature and IHDR
    for (;;) {
        const std::size_t length = std::size_t(png[chunk]) << 24 |
                                   std::size_t(png[chunk + 1]) << 16 |
                                   std::size_t(png[chunk + 2]) << 8 | png[chunk + 3];
        if (at < length) {
            png[chunk + 8 + at] ^= 0x5A;
            const uint32_t crc = uint32_t(crc32_z(0, png.data() + chunk + 4, length + 4));
            for (int i = 0; i < 4; ++i) png[chunk + 8 + length + i] = uint8_t(crc >> (24 - 8 * i));
            return png;
        }
        at -= length;
        chunk += length + 12;
    }
}

struct DecodedRows {
    Bytes rows;
    int count = 0;
    std::string problem;
    PngRowsByPath paths;
};

// libspng row by row, as the reader decoded every PNG before.
DecodedRows libspng_rows(const Bytes& png, const SegmentedPng& f) {
    DecodedRows result;
    spng_ctx* context = spng_ctx_new(0);
    spng_set_png_buffer(context, png.data(), png.size());
    const int format = f.color_type != 0 ? (f.bit_depth == 16 ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8)
                                         : (f.bit_depth == 16 ? SPNG_FMT_PNG : SPNG_FMT_G8);
    const std::size_t row_bytes = row_bytes_of(f);
    int status =
        spng_decode_image(context, nullptr, 0, format,
                          (f.color_type != 0 ? SPNG_DECODE_TRNS : 0) | SPNG_DECODE_PROGRESSIVE);
    result.rows.resize(row_bytes * f.height);
    for (; status == 0 && result.count < int(f.height); ++result.count) {
        status = spng_decode_row(context, result.rows.data() + row_bytes * result.count, row_bytes);
        if (status == SPNG_EOI) status = 0;
    }
    if (status != 0) {
        result.problem = spng_strerror(status);
        --result.count;
    }
    spng_ctx_free(context);
    result.rows.resize(row_bytes * std::size_t(result.count));
    return result;
}

// The source reader, a few rows at a time as the job asks for them.
DecodedRows reader_rows(const Bytes& png, const SegmentedPng& f) {
    DecodedRows result;
    OpenedSource opened;
    if (!opened.header(write_file("segmented.png", png))) {
        if (!opened.host.messages.empty()) result.problem = opened.host.messages[0].text;
        return result;
    }
    const std::size_t row_bytes = row_bytes_of(f);
    EXPECT_EQ(opened.source.file_row_bytes, row_bytes);
    Bytes some(row_bytes * 7);
    while (result.count < int(f.height)) {
        const int want = std::min(7, int(f.height) - result.count);
        const int got = read_source_rows(opened.host, opened.file, opened.source, want, some);
        result.rows.insert(result.rows.end(), some.begin(),
                           some.begin() + std::ptrdiff_t(row_bytes * std::size_t(got)));
        result.count += got;
        if (got < want) break;
    }
    if (!opened.host.messages.empty()) result.problem = opened.host.messages[0].text;
    result.paths = png_rows_by_path(opened.source);
    return result;
}

// How many rows the decoding ahead gives on its own, on `threads` threads; -1 when the data
// gives it nothing to split.
int parallel_row_count(const Bytes& png, const SegmentedPng& f, unsigned threads, Bytes& rows) {
    PieceStream stream;
    if (!gather_png_image_data(png, stream).empty()) return -2;
    PngRowShape shape;
    shape.height = int(f.height);
    shape.row_bytes = row_bytes_of(f);
    shape.pixel_bytes = (f.color_type == 6 ? 4 : 1) * (f.bit_depth / 8);
    shape.swap_to_host = f.bit_depth == 16;
    const auto parallel = ParallelPngRows::start(std::move(stream), shape, threads);
    if (!parallel) return -1;
    rows.assign(shape.row_bytes * f.height, 0);
    const int got = parallel->take_rows(int(f.height), rows);
    rows.resize(shape.row_bytes * std::size_t(got));
    return got;
}

void expect_same_rows_as_libspng(const Bytes& png, const SegmentedPng& f) {
    const DecodedRows expected = libspng_rows(png, f);
    const DecodedRows read = reader_rows(png, f);
    EXPECT_EQ(read.count, expected.count);
    EXPECT_TRUE(read.rows == expected.rows);
    std::string message;
    if (!expected.problem.empty()) {
        message = kLineReadMessage;
        message += " (PNG: " + expected.problem + ")";
    }
    EXPECT_EQ(read.problem, message);
}

TEST(PngParallelDecode, GivesLibspngsRowsForEveryLayoutItTakes) {
    const struct {
        const char* name;
        SegmentedPng png;
    } cases[] = {
        {"grey 8, runs end inside rows", {300, 160, 0, 8, 10000}},
        {"grey 16, every row Sub", {257, 90, 0, 16, 9000, 1, true}},
        {"RGBA 8", {120, 50, 6, 8, 6000}},
        {"RGBA 16", {70, 60, 6, 16, 5000}},
        {"rows longer than a run", {4000, 12, 0, 16, 5000}},
        {"stored blocks", {300, 100, 0, 8, 7000, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes png = make_segmented_png(c.png);
        const DecodedRows expected = libspng_rows(png, c.png);
        ASSERT_EQ(expected.problem, "");
        for (const unsigned threads : {1u, 3u}) {
            Bytes rows;
            EXPECT_EQ(parallel_row_count(png, c.png, threads, rows), int(c.png.height));
            EXPECT_TRUE(rows == expected.rows);
        }
        expect_same_rows_as_libspng(png, c.png);
    }
}

// Data that cannot be decoded apart is left to the reader thread, from the start or from where
// the decoding ahead stopped, with the same rows.
TEST(PngParallelDecode, LeavesWhatItCannotTrustToTheStreamDecoder) {
    const SegmentedPng one_stream{300, 160, 0, 8, 0};
    const SegmentedPng marked{300, 600, 0, 8, 7000, 0, false, true};
    const struct {
        const char* name;
        SegmentedPng shape;
        bool stops_early;  // the decoding ahead starts, then stops short
    } cases[] = {
        {"one stream", one_stream, false},
        {"00 00 FF FF inside stored data", marked, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes png = make_segmented_png(c.shape);
        Bytes rows;
        const int got = parallel_row_count(png, c.shape, 3, rows);
        if (c.stops_early) {
            EXPECT_GE(got, 0);
            EXPECT_LT(got, int(c.shape.height));
        } else {
            EXPECT_LT(got, 0);
        }
        expect_same_rows_as_libspng(png, c.shape);
        const PngRowsByPath paths = reader_rows(png, c.shape).paths;
        EXPECT_EQ(paths.parallel + paths.stream, int(c.shape.height));
        EXPECT_EQ(paths.library, 0);
        // No thread to be had: the caller's thread decodes each batch, with the same rows.
        fail_thread_starts(1000);
        expect_same_rows_as_libspng(png, c.shape);
        fail_thread_starts(0);
    }
}

// Our writer's files are decoded on several threads to their last row, whatever their width:
// a run of rows that exactly fills its buffer is whole.
TEST(PngParallelDecode, TakesEveryRowOfOurWritersFiles) {
    const struct {
        uint32_t width, height;
        int bit_depth;
    } cases[] = {
        {2047, 700, 16},  // runs of 64 rows of 4095 bytes: multiples of 64
        {1023, 1200, 16},
        {8191, 300, 8},
        {2048, 700, 16},  // runs that end anywhere
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        PngFormat format;
        format.width = c.width;
        format.height = c.height;
        format.bit_depth = c.bit_depth;
        // A smooth slope with a grain, as a depth map has.
        std::vector<uint16_t> samples(std::size_t(c.width) * c.height);
        const uint32_t top = c.bit_depth == 16 ? 65535 : 255;
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = uint16_t((i % c.width * 7 + i / c.width * 3 + i * 2654435761u % 5) % top);
        const std::string path = scratch_path("ours.png");
        std::string problem;
        ASSERT_TRUE(write_png_picture(path, format, samples, problem, 3)) << problem;
        const Bytes png = engine_test::read_file(path);
        const SegmentedPng shape{c.width, c.height, 0, uint8_t(c.bit_depth)};
        const DecodedRows expected = libspng_rows(png, shape);
        ASSERT_EQ(expected.problem, "");
        const DecodedRows read = reader_rows(png, shape);
        EXPECT_EQ(read.problem, "");
        EXPECT_TRUE(read.rows == expected.rows);
        EXPECT_EQ(read.paths.parallel, int(c.height));
    }
}

// The chunk at `index` (0: IHDR), as offsets of its length field and its end.
std::pair<std::size_t, std::size_t> chunk_at(const Bytes& png, int index) {
    std::size_t at = 8;
    for (;; --index) {
        const std::size_t length = std::size_t(png[at]) << 24 | std::size_t(png[at + 1]) << 16 |
                                   std::size_t(png[at + 2]) << 8 | png[at + 3];
        if (index == 0) return {at, at + length + 12};
        at += length + 12;
    }
}
int chunk_count(const Bytes& png) {
    int count = 0;
    for (std::size_t at = 8; at < png.size(); ++count) at = chunk_at(png, count).second;
    return count;
}

// The image data's last bytes (the Adler-32) replaced, the stream made longer by `extra` bytes;
// the chunks rebuilt with right CRCs.
Bytes with_stream_end(const SegmentedPng& f, bool bad_adler, const Bytes& extra) {
    Bytes stream = zlib_stream_of(f, filtered_rows(f));
    if (bad_adler) stream[stream.size() - 1] ^= 0x01;
    stream.insert(stream.end(), extra.begin(), extra.end());
    Bytes png = make_segmented_png(f);
    const auto [first, unused] = chunk_at(png, 1);
    (void)unused;
    Bytes out(png.begin(), png.begin() + std::ptrdiff_t(first));
    for (std::size_t at = 0; at < stream.size(); at += 8000)
        put_chunk(out, "IDAT", stream.data() + at, std::min<std::size_t>(8000, stream.size() - at));
    put_chunk(out, "IEND", nullptr, 0);
    return out;
}

// Damaged files are refused by every path, with a message that names the format and the
// problem; what cannot harm the picture is read as before.
TEST(PngParallelDecode, RefusesDamagedFilesOnEveryPath) {
    const struct {
        const char* name;
        SegmentedPng shape;
        bool own_words;  // else libspng may name a problem first, in its words
    } layouts[] = {
        {"several threads", {300, 600, 0, 16, 10000}, true},
        {"one stream", {300, 600, 0, 8, 0}, true},
        {"libspng (RGB)", {300, 600, 2, 8, 0}, false},
    };
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.name);
        const SegmentedPng& f = layout.shape;
        const Bytes good = make_segmented_png(f);
        PieceStream stream;
        ASSERT_EQ(gather_png_image_data(good, stream), "");
        const std::size_t data_bytes = stream.size;
        const int chunks = chunk_count(good);
        ASSERT_GE(chunks, 4);  // IHDR, IDAT..., IEND
        const auto flip_last_byte = [](Bytes png, std::pair<std::size_t, std::size_t> chunk) {
            png[chunk.second - 1] ^= 0x10;
            return png;
        };
        const auto [iend, file_end] = chunk_at(good, chunks - 1);
        Bytes iend_crc_zero = good;
        std::fill(iend_crc_zero.end() - 4, iend_crc_zero.end(), 0);
        Bytes text_for_iend(good.begin(), good.begin() + std::ptrdiff_t(iend));
        put_chunk(text_for_iend, "tEXt", reinterpret_cast<const uint8_t*>("a\0b"), 3);
        Bytes after_iend = good;
        after_iend.insert(after_iend.end(), {'m', 'o', 'r', 'e'});
        const struct {
            const char* name;
            Bytes png;
            const char* problem;  // in the message; nullptr: read whole
        } cases[] = {
            {"data byte flipped, CRC mended", with_damaged_data(good, data_bytes / 2), "PNG"},
            {"bad CRC in the first IDAT", flip_last_byte(good, chunk_at(good, 1)),
             "CRC of its IDAT chunk"},
            {"bad CRC in the last IDAT", flip_last_byte(good, chunk_at(good, chunks - 2)),
             "CRC of its IDAT chunk"},
            {"bad Adler-32", with_stream_end(f, true, {}), "Adler-32"},
            {"data after the stream", with_stream_end(f, false, {0, 0, 0, 0}),
             "after the end of the image data"},
            {"cut before IEND", Bytes(good.begin(), good.begin() + std::ptrdiff_t(iend) + 6),
             "ends before its IEND"},
            {"no IEND", text_for_iend, "ends before its IEND"},
            {"bad IEND CRC", flip_last_byte(good, {iend, file_end}), "CRC of its IEND chunk"},
            {"IEND CRC 0, as our earlier writer left it", iend_crc_zero, nullptr},
            {"bytes after IEND", after_iend, nullptr},
        };
        const DecodedRows expected = libspng_rows(good, f);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            const DecodedRows read = reader_rows(c.png, f);
            if (!c.problem) {
                EXPECT_EQ(read.problem, "");
                EXPECT_TRUE(read.rows == expected.rows);
                continue;
            }
            EXPECT_LT(read.count, int(f.height));
            EXPECT_NE(read.problem.find("PNG"), std::string::npos) << read.problem;
            if (layout.own_words) {
                EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
            }
        }
    }
}

// A full-flush marker is found wherever it lies (the search looks at sixteen places at a time),
// among bytes that come close to it.
TEST(PngParallelDecode, CutsAfterEveryFullFlushMarker) {
    const Bytes near_misses = {0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0xFF};
    const auto filler = [&](std::size_t size) {
        Bytes bytes;
        for (std::size_t i = 0; i < size; ++i) bytes.push_back(near_misses[i % near_misses.size()]);
        return bytes;
    };
    for (std::size_t before = 0; before < 48; ++before) {
        SCOPED_TRACE(before);
        Bytes data = {0x78, 0x01};
        for (const Bytes& part :
             {filler(before), Bytes{0x00, 0x00, 0xFF, 0xFF}, filler(37), Bytes{0, 0, 0, 0}})
            data.insert(data.end(), part.begin(), part.end());
        PieceStream stream;
        stream.add(data);
        const std::vector<StreamSegment> segments = cut_at_full_flushes(stream, 0);
        ASSERT_EQ(segments.size(), 2u);
        EXPECT_EQ(segments[0].begin, 2u);
        EXPECT_EQ(segments[0].end, 2 + before + 4);
        EXPECT_EQ(segments[1].end, data.size() - 4);
    }
}

}  // namespace
}  // namespace engine
