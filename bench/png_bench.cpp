// The whole job with PNG files at 8191 x 8191: a Targa source to a Targa destination (the
// reference), to a PNG destination, and a 16-bit grey PNG source to a PNG destination.
#include <spng.h>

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

}  // namespace

void run_png_bench(const std::string& dir) {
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
    for (const char* name : {"/png_scene.tga", "/png_scene.png", "/png_one_stream.png",
                             "/png_out.tga", "/png_out.png"})
        std::remove((dir + name).c_str());
}

}  // namespace bench
