/*
 * Builds test inputs by encoding samples with libspng and libjpeg, runs engine jobs the way a
 * front end would, and routes standard input and output through pipes. make_png packs samples into
 * raw rows at the fixture's bit depth and passes them to the encoder, along with any palette and
 * transparency chunks. make_jpeg compresses the samples and then decodes the result, so tests can
 * compare against what a reader will actually see. run_job_to seeds a fresh engine state and sets
 * the destination kind from its name before calling run_job. through_pipes swaps descriptors 0 and
 * 1 for pipes, each served by a thread, while a job runs.
 */
#include "png_test_support.h"

#include <gtest/gtest.h>
#include <spng.h>

#include "engine/file_kinds.h"

namespace engine_test {

// Colour types 2, 4 and 6 carry 3, 2 and 4 samples. Grey (0) and palette (3) carry one sample per
// pixel, an index in the palette case, so the default is 1.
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
    // Bits are rounded up to whole bytes: width 5, grey, depth 2 is 10 bits, and (10 + 7) / 8
    // gives 2 bytes. The buffer starts zeroed because sub-byte depths OR their samples into it.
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
                // Samples fill each byte from the most significant bits down. At depth 4, sample 0
                // shifts by 8 - 4 - 0 = 4 into the high nibble, and sample 1 (bit 4) shifts by 0
                // into the low nibble.
                row[bit / 8] |= uint8_t(v << (8 - f.bit_depth - bit % 8));
            }
        }
    }
    // The encoder writes into its own buffer, which spng_get_png_buffer hands over after encoding;
    // that buffer is released with free below.
    spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
    spng_set_option(ctx, SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr ihdr{
        f.width, f.height, f.bit_depth, f.color_type, 0, 0, uint8_t(f.interlaced ? 1 : 0)};
    spng_set_ihdr(ctx, &ihdr);
    if (!f.palette.empty()) {
        spng_plte plte{};
        plte.n_entries = uint32_t(f.palette.size());
        for (std::size_t i = 0; i < f.palette.size(); ++i)
            plte.entries[i] = {f.palette[i][0], f.palette[i][1], f.palette[i][2], 255};
        spng_set_plte(ctx, &plte);
    }
    // A tRNS chunk is written when either palette alpha or a transparent grey is given. With only
    // palette alpha, the grey value stays 0.
    if (!f.palette_alpha.empty() || f.transparent_grey) {
        spng_trns trns{};
        trns.gray = f.transparent_grey.value_or(0);
        trns.n_type3_entries = uint32_t(f.palette_alpha.size());
        for (std::size_t i = 0; i < f.palette_alpha.size(); ++i)
            trns.type3_alpha[i] = f.palette_alpha[i];
        spng_set_trns(ctx, &trns);
    }
    const int status =
        spng_encode_image(ctx, raw.data(), raw.size(), SPNG_FMT_RAW, SPNG_ENCODE_FINALIZE);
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
    // Every run starts from a new state seeded with kStartSeed, so the same job gives the same
    // output each time.
    engine::seed_random(engine.random, engine::kStartSeed);
    // These two flags are always overwritten from the destination name, whatever the caller's
    // settings held.
    settings.destination_is_png = engine::names_png_destination(destination);
    settings.destination_is_targa = engine::has_extension(destination, ".tga");
    run.result =
        engine::run_job(run.host, settings, engine, {source, destination, background, color_file});
    return run;
}

engine::Picture picture_of(const std::string& path) {
    engine::Picture picture;
    std::string problem;
    // On failure the test is marked failed and a default Picture is returned.
    EXPECT_TRUE(engine::read_picture(path, picture, problem)) << path << ": " << problem;
    return picture;
}

}  // namespace engine_test

#include <jpeglib.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace engine_test {

// Rows are taken from samples in order, width * channels bytes each, so samples must hold at least
// width * height * channels values.
Bytes make_jpeg(uint32_t width, uint32_t height, int channels, const std::vector<uint8_t>& samples,
                std::vector<uint8_t>& decoded) {
    jpeg_compress_struct out{};
    jpeg_error_mgr errors{};
    out.err = jpeg_std_error(&errors);
    jpeg_create_compress(&out);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&out, &buffer, &size);
    out.image_width = width;
    out.image_height = height;
    out.input_components = channels;
    out.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&out);
    jpeg_set_quality(&out, 90, TRUE);
    jpeg_start_compress(&out, TRUE);
    while (out.next_scanline < height) {
        JSAMPROW row = const_cast<uint8_t*>(samples.data()) +
                       std::size_t(out.next_scanline) * width * channels;
        jpeg_write_scanlines(&out, &row, 1);
    }
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);
    Bytes bytes(buffer, buffer + size);
    free(buffer);

    // JPEG is lossy, so the values read back can differ from samples. Tests compare against
    // decoded rather than the input.
    jpeg_decompress_struct in{};
    in.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&in);
    jpeg_mem_src(&in, bytes.data(), bytes.size());
    jpeg_read_header(&in, TRUE);
    in.out_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_start_decompress(&in);
    decoded.assign(std::size_t(width) * height * channels, 0);
    while (in.output_scanline < height) {
        JSAMPROW row = decoded.data() + std::size_t(in.output_scanline) * width * channels;
        jpeg_read_scanlines(&in, &row, 1);
    }
    jpeg_finish_decompress(&in);
    jpeg_destroy_decompress(&in);
    return bytes;
}

Bytes through_pipes(const Bytes& input, const std::function<void()>& job) {
    ::signal(SIGPIPE, SIG_IGN);  // a job that stops early leaves the feeder writing to no reader
    int in_pipe[2], out_pipe[2];
    EXPECT_EQ(::pipe(in_pipe), 0);
    EXPECT_EQ(::pipe(out_pipe), 0);
    // The original descriptors are kept so they can be restored after the job.
    const int saved_in = ::dup(0), saved_out = ::dup(1);
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::close(in_pipe[0]);
    ::close(out_pipe[1]);
    // The feeder runs on its own thread because a pipe holds only a limited amount. Writing a
    // large input before the job reads it would block. A failed write ends the loop, and closing
    // the write end gives the job end of file.
    std::thread feeder([&] {
        for (std::size_t done = 0; done < input.size();) {
            const ssize_t put = ::write(in_pipe[1], input.data() + done, input.size() - done);
            if (put <= 0) break;
            done += std::size_t(put);
        }
        ::close(in_pipe[1]);
    });
    Bytes output;
    // Reading on another thread stops the job's writes from blocking on a full pipe. The loop ends
    // once no write end of the pipe remains.
    std::thread drainer([&] {
        uint8_t buffer[4096];
        for (ssize_t got; (got = ::read(out_pipe[0], buffer, sizeof buffer)) > 0;)
            output.insert(output.end(), buffer, buffer + got);
    });
    // The job runs on this thread with descriptors 0 and 1 already redirected.
    job();
    ::dup2(saved_in, 0);
    ::dup2(saved_out, 1);  // the last writer of the pipe is gone: the drainer sees its end
    ::close(saved_in);
    ::close(saved_out);
    // Restoring descriptor 0 closed the last read end of the input pipe. A feeder still writing
    // then gets an error instead of SIGPIPE and stops, so this join cannot hang.
    feeder.join();
    drainer.join();
    ::close(out_pipe[0]);
    return output;
}

}  // namespace engine_test
