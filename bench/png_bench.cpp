// The whole job with PNG files at 8191 x 8191: a Targa source to a Targa destination (the
// reference), to a PNG destination, and a 16-bit grey PNG source to a PNG destination. Then a
// depth map as other programs write it (7680 x 4320, 16-bit grey, one deflate stream at zlib's
// default level with a filter chosen per row) against the same job from an 8-bit Targa.
#include <spng.h>
#include <zlib.h>

#include <cstdlib>
#include <random>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/job.h"
#include "engine/picture.h"

namespace bench {

namespace {

inline constexpr int kSize = 8191;
inline constexpr int kRuns = 3;

// settings is taken by value so the destination flags can follow the extension: ".tga" sets
// destination_is_targa, ".png" sets destination_is_png, and any other leaves both 0. Each run
// removes the old destination and uses a fresh EngineState seeded with kStartSeed. A failed run is
// printed, and its time still takes part in the minimum.
double best_job_seconds(engine::Settings settings, const std::string& source,
                        const std::string& destination) {
    settings.destination_is_targa = destination.ends_with(".tga");
    settings.destination_is_png = destination.ends_with(".png");
    double best = -1;
    for (int i = 0; i < kRuns; ++i) {
        std::remove(destination.c_str());
        QuietHost host;
        engine::EngineState engine;
        engine::seed_random(engine.random, engine::kStartSeed);
        const auto start = std::chrono::steady_clock::now();
        const int16_t result =
            engine::run_job(host, settings, engine, {source, destination, "", ""});
        const double seconds = seconds_since(start);
        if (result != 1 || host.messages) std::printf("  (job failed: %s)\n", host.last.c_str());
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

// The samples as a PNG of one deflate stream, as most other programs write it: such a file
// cannot be decoded in parallel.
bool write_one_stream_png(const std::string& path, const std::vector<uint16_t>& samples) {
    // Writes a kSize x kSize image whatever the length of `samples`, passing samples.size() * 2
    // bytes. Success depends only on the encode status and on fclose; the results of the setup
    // calls are not checked.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    spng_ctx* context = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_png_file(context, file);
    spng_ihdr header{uint32_t(kSize), uint32_t(kSize), 16, SPNG_COLOR_TYPE_GRAYSCALE, 0, 0, 0};
    spng_set_ihdr(context, &header);
    const int status = spng_encode_image(context, samples.data(), samples.size() * 2, SPNG_FMT_PNG,
                                         SPNG_ENCODE_FINALIZE);
    spng_ctx_free(context);
    return std::fclose(file) == 0 && status == 0;
}

// Writes the most significant byte first: 0x12345678 becomes 12 34 56 78.
void put_be32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// Writes the length, the 4-byte type, the data, and then the CRC. The length counts only the data,
// while the CRC covers the type and the data, size + 4 bytes from `start`. With size 0 and a null
// pointer nothing is inserted.
void put_chunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, std::size_t size) {
    put_be32(out, uint32_t(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size > 0) out.insert(out.end(), data, data + size);
    put_be32(out, uint32_t(crc32_z(0, out.data() + start, size + 4)));
}

// One row filtered each way; the filter whose bytes, read as signed, sum the least is kept.
void filter_row_adaptively(const uint8_t* row, const uint8_t* above, std::size_t bytes,
                           std::size_t pixel_bytes, std::vector<uint8_t>& out) {
    // `trial` is reused for each filter and copied into `best` when it scores lower. The test is a
    // strict <, so on a tie the lower-numbered filter stays. best_sum starts at the maximum, so
    // filter 0 is always taken first.
    std::vector<uint8_t> best, trial(bytes + 1);
    uint64_t best_sum = ~uint64_t(0);
    for (uint8_t filter = 0; filter <= 4; ++filter) {
        trial[0] = filter;
        uint64_t sum = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            // a is the byte pixel_bytes to the left, b the byte above and c the one above-left.
            // Neighbours before the row's start are 0.
            const int a = i >= pixel_bytes ? row[i - pixel_bytes] : 0;
            const int b = above[i];
            const int c = i >= pixel_bytes ? above[i - pixel_bytes] : 0;
            int predicted = 0;
            if (filter == 1) predicted = a;
            if (filter == 2) predicted = b;
            // The average rounds down: a = 3 and b = 4 predict 3.
            if (filter == 3) predicted = (a + b) / 2;
            if (filter == 4) {
                // For a = 10, b = 20 and c = 15: p = 15, pa = 5, pb = 5, pc = 0, so c is
                // predicted.
                const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b),
                          pc = std::abs(p - c);
                predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            }
            // The difference wraps modulo 256: row 5 with a prediction of 10 stores 251.
            trial[i + 1] = uint8_t(row[i] - predicted);
            // Each byte is scored as a signed value, so 251 counts as 5 and small changes score
            // low in either direction.
            sum += uint64_t(std::abs(int(int8_t(trial[i + 1]))));
        }
        if (sum < best_sum) best_sum = sum, best = trial;
    }
    out.insert(out.end(), best.begin(), best.end());
}

// 16-bit grey samples as other programs write them: one zlib stream at the default level, in
// IDAT chunks of 64 KB.
bool write_foreign_png(const std::string& path, int width, int height,
                       const std::vector<uint16_t>& samples) {
    // Each sample goes high byte first into a 2 * width byte row, and each row is filtered against
    // the previous row's unfiltered bytes. For the first row, `above` is all zeros.
    const std::size_t row_bytes = std::size_t(width) * 2;
    std::vector<uint8_t> raw, row(row_bytes), above(row_bytes, 0);
    raw.reserve((row_bytes + 1) * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint16_t value = samples[std::size_t(y) * std::size_t(width) + std::size_t(x)];
            row[std::size_t(x) * 2] = uint8_t(value >> 8);
            row[std::size_t(x) * 2 + 1] = uint8_t(value);
        }
        filter_row_adaptively(row.data(), above.data(), row_bytes, 2, raw);
        // After the swap, the row just built becomes `above`, and the old buffer is overwritten in
        // full on the next pass.
        above.swap(row);
    }
    // compressBound gives room for the worst case. compress2 then stores the real size in
    // packed_size, which sets the number of IDAT chunks.
    uLongf packed_size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> packed(packed_size);
    if (compress2(packed.data(), &packed_size, raw.data(), uLong(raw.size()), 6) != Z_OK)
        return false;
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, header;
    put_be32(header, uint32_t(width));
    put_be32(header, uint32_t(height));
    header.insert(header.end(), {16, 0, 0, 0, 0});
    put_chunk(png, "IHDR", header.data(), header.size());
    constexpr std::size_t kChunk = std::size_t(1) << 16;
    // The single stream is cut into 65536-byte chunks. For example, 200,000 packed bytes give
    // 65536, 65536, 65536 and 3392.
    for (std::size_t at = 0; at < packed_size; at += kChunk)
        put_chunk(png, "IDAT", packed.data() + at, std::min(kChunk, packed_size - at));
    put_chunk(png, "IEND", nullptr, 0);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    return std::fclose(file) == 0 && written;
}

// Measures the same job from an 8-bit Targa and from a 16-bit PNG written in one deflate stream,
// both of the same 7680 x 4320 scene.
void run_foreign_png_bench(const std::string& dir) {
    constexpr int kWidth = 7680, kHeight = 4320;
    const std::string targa = dir + "/foreign_scene.tga", png = dir + "/foreign_scene.png";
    // A depth map made by a program is finer than 8 bits: the scene's levels with a slope and a
    // grain in the low bits (below 128, so every 8-bit level round(v / 257) stays as it is).
    std::vector<uint16_t> samples(std::size_t(kWidth) * kHeight);
    std::minstd_rand grain(5);
    // The extra term is at most 63 + 39 = 102. Scene level 160 gives 41120 + 102 = 41222, and
    // 41222 / 257 ≈ 160.4 rounds back to 160. The highest level, 250, gives at most 64352, which
    // still fits in 16 bits.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            samples[std::size_t(y) * kWidth + std::size_t(x)] =
                uint16_t(scene_depth(x, y, kWidth, kHeight) * 257 + (x + y) % 64 + grain() % 40);
    if (!write_scene_targa(targa, kWidth, kHeight) ||
        !write_foreign_png(png, kWidth, kHeight, samples)) {
        std::printf("PNG bench: cannot write the %dx%d files\n", kWidth, kHeight);
        return;
    }
    engine::Settings settings;
    settings.pattern_width = 100;
    // Both jobs write the same PNG destination with the default style and pattern width 100. The
    // ratio shows what the 16-bit one-stream source adds.
    const double reference = best_job_seconds(settings, targa, dir + "/foreign_out.png");
    const double foreign = best_job_seconds(settings, png, dir + "/foreign_out.png");
    std::printf("A depth map from another program, %dx%d 16-bit grey in one deflate stream\n",
                kWidth, kHeight);
    std::printf("  %-12s %12s %12s %10s\n", "", "8-bit TGA s", "PNG s", "PNG / TGA");
    std::printf("  %-12s %12.3f %12.3f %9.2fx\n", "to PNG, B&W", reference, foreign,
                foreign / reference);
    std::printf(
        "  target: at most half of 0.67 s, the time before ISA-L and the reader thread\n\n");
    for (const char* name : {"/foreign_scene.tga", "/foreign_scene.png", "/foreign_out.png"})
        std::remove((dir + name).c_str());
}

}  // namespace

// The foreign-PNG comparison runs first. Each value times 257 maps 8-bit 255 to 65535, so both PNG
// sources hold the Targa's depth levels. The PNG from write_png_picture and the one-stream PNG
// carry identical samples, so the 1-stream column measures only how the file is packed.
void run_png_bench(const std::string& dir) {
    run_foreign_png_bench(dir);
    const std::string targa = dir + "/png_scene.tga", png = dir + "/png_scene.png";
    if (!write_scene_targa(targa, kSize, kSize)) return;
    // The same scene as a 16-bit grey PNG of the 8-bit values x 257.
    engine::PngFormat format;
    format.width = format.height = kSize;
    format.bit_depth = 16;
    std::vector<uint16_t> samples(std::size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            samples[std::size_t(y) * kSize + std::size_t(x)] =
                uint16_t(scene_depth(x, y, kSize, kSize) * 257);
    std::string problem;
    if (!engine::write_png_picture(png, format, samples, problem)) {
        std::printf("PNG bench: %s\n", problem.c_str());
        return;
    }
    const std::string one_stream = dir + "/png_one_stream.png";
    if (!write_one_stream_png(one_stream, samples)) {
        std::printf("PNG bench: cannot write %s\n", one_stream.c_str());
        return;
    }
    std::printf("PNG files, %dx%d, pattern width 100 (best of %d runs)\n", kSize, kSize, kRuns);
    std::printf("  %-7s %12s %12s %12s %10s %10s %12s %10s\n", "style", "TGA->TGA s", "TGA->PNG s",
                "PNG->PNG s", "PNG out", "PNG in+out", "1-stream s", "1-stream");
    // For each style, four jobs run: Targa to Targa as the reference, Targa to PNG, PNG to PNG,
    // and one-stream PNG to PNG. Every ratio printed is divided by the reference.
    for (const int16_t style : {engine::kBlackWhite, engine::kRandomColor}) {
        engine::Settings settings;
        settings.output_style = style;
        settings.pattern_width = 100;
        const double reference = best_job_seconds(settings, targa, dir + "/png_out.tga");
        const double png_out = best_job_seconds(settings, targa, dir + "/png_out.png");
        const double png_both = best_job_seconds(settings, png, dir + "/png_out.png");
        const double one_both = best_job_seconds(settings, one_stream, dir + "/png_out.png");
        std::printf("  %-7s %12.3f %12.3f %12.3f %9.2fx %9.2fx %12.3f %9.2fx\n",
                    style == engine::kBlackWhite ? "B&W" : "Random", reference, png_out, png_both,
                    png_out / reference, png_both / reference, one_both, one_both / reference);
    }
    std::printf(
        "  targets: PNG out at most 2x, PNG in + out at most 3x the Targa job (the PNG\n"
        "  source as our writer makes it; 1-stream: the same PNG in one deflate stream)\n\n");
    // Every file this bench made is removed once the table has been printed.
    for (const char* name : {"/png_scene.tga", "/png_scene.png", "/png_one_stream.png",
                             "/png_out.tga", "/png_out.png"})
        std::remove((dir + name).c_str());
}

}  // namespace bench
