#include "png_test_support.h"

#include <gtest/gtest.h>
#include <spng.h>

#include "engine/file_kinds.h"

namespace engine_test {

int png_channels(uint8_t color_type) {
    switch (color_type) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}

Bytes make_png(const PngFixture& f) {
    const std::size_t channels = std::size_t(png_channels(f.color_type));
    const std::size_t row_bytes = (f.width * channels * f.bit_depth + 7) / 8;
    Bytes raw(row_bytes * f.height, 0);
    for (std::size_t y = 0; y < f.height; ++y) {
        uint8_t* row = raw.data() + y * row_bytes;
        for (std::size_t i = 0; i < f.width * channels; ++i) {
            const uint16_t v = f.samples[y * f.width * channels + i];
            if (f.bit_depth == 16) {
                row[2 * i] = uint8_t(v >> 8);
                row[2 * i + 1] = uint8_t(v);
            } else if (f.bit_depth == 8) {
                row[i] = uint8_t(v);
            } else {
                const std::size_t bit = i * f.bit_depth;
                row[bit / 8] |= uint8_t(v << (8 - f.bit_depth - bit % 8));
            }
        }
    }
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{f.width, f.height, f.bit_depth, f.color_type, 0, 0, uint8_t(f.interlaced ? 1 : 0)};
    spng_set_ihdr(ctx, &ihdr);
    if (!f.palette.empty()) {
        spng_plte plte{};
        plte.n_entries = uint32_t(f.palette.size());
        for (std::size_t i = 0; i < f.palette.size(); ++i)
            plte.entries[i] = {f.palette[i][0], f.palette[i][1], f.palette[i][2], 255};
        spng_set_plte(ctx, &plte);
    }
    if (!f.palette_alpha.empty() || f.transparent_grey) {
        spng_trns trns{};
        trns.gray = f.transparent_grey.value_or(0);
        trns.n_type3_entries = uint32_t(f.palette_alpha.size());
        for (std::size_t i = 0; i < f.palette_alpha.size(); ++i) trns.type3_alpha[i] = f.palette_alpha[i];
        spng_set_trns(ctx, &trns);
    }
    const int status = spng_encode_image(ctx, raw.data(), raw.size(), SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE);
    EXPECT_EQ(status, 0) << spng_strerror(status);
    std::size_t size = 0;
    int error = 0;
    auto* buffer = static_cast<uint8_t*>(spng_get_png_buffer(ctx, &size, &error));
    Bytes bytes(buffer, buffer + size);
    free(buffer);
    spng_ctx_free(ctx);
    return bytes;
}

JobRun run_job_to(engine::Settings settings, const std::string& source,
                  const std::string& destination, const std::string& background,
                  const std::string& color_file) {
    JobRun run;
    engine::EngineState engine;
    engine::seed_random(engine.random, engine::kStartSeed);
    settings.destination_is_png = engine::names_png_destination(destination);
    settings.destination_is_targa = engine::has_extension(destination, ".tga");
    run.result = engine::run_job(run.host, settings, engine, {source, destination, background, color_file});
    return run;
}

engine::Picture picture_of(const std::string& path) {
    engine::Picture picture;
    std::string problem;
    EXPECT_TRUE(engine::read_picture(path, picture, problem)) << path << ": " << problem;
    return picture;
}

}  // namespace engine_test
