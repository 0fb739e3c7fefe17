// JPEG sources, pipes, and the refusal of damaged PNG and JPEG files.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job.h"
#include "png_test_support.h"

namespace engine {
namespace {

using namespace engine_test;

Bytes grey_png(uint32_t width, uint32_t height) {
    PngFixture png;
    png.width = width;
    png.height = height;
    for (uint32_t i = 0; i < width * height; ++i) png.samples.push_back(uint16_t((i * 37) % 256));
    return make_png(png);
}

// The Targa source that holds these samples, top to bottom.
Bytes targa_of(uint16_t width, uint16_t height, int channels, const std::vector<uint8_t>& samples) {
    TargaFixture targa{targa_header(channels == 1 ? kTargaGreyscale : kTargaTrueColor, width,
                                    height, uint8_t(channels * 8)),
                       {},
                       {},
                       {}};
    targa.header.image_descriptor = kTargaTopToBottom;
    for (std::size_t i = 0; i < samples.size(); i += std::size_t(channels)) {
        if (channels == 1)
            targa.pixels.push_back(samples[i]);
        else
            targa.pixels.insert(targa.pixels.end(), {samples[i + 2], samples[i + 1], samples[i]});
    }
    return make_targa(targa);
}

TEST(JpegSource, GreyAndColourActAsTheTargaOfTheDecodedValues) {
    for (const int channels : {1, 3}) {
        SCOPED_TRACE(channels);
        std::vector<uint8_t> samples, decoded;
        for (int i = 0; i < 40 * 24 * channels; ++i)
            samples.push_back(uint8_t((i / channels % 40) * 6 + i % channels * 30));
        const std::string jpeg =
            write_file("depth.jpg", make_jpeg(40, 24, channels, samples, decoded));
        const std::string targa = write_file("depth.tga", targa_of(40, 24, channels, decoded));
        Settings settings;
        settings.output_style = kRandomColor;
        settings.depth_channel = kChannelGreen;
        settings.pattern_width = 12;
        const JobRun a = run_job_to(settings, jpeg, scratch_path("from_jpeg.tga"));
        const JobRun b = run_job_to(settings, targa, scratch_path("from_targa.tga"));
        ASSERT_EQ(a.result, 1) << a.host.only_message();
        ASSERT_EQ(b.result, 1) << b.host.only_message();
        EXPECT_EQ(read_file(scratch_path("from_jpeg.tga")),
                  read_file(scratch_path("from_targa.tga")));
    }
}

// "-" reads the source from standard input (any kind, told by content) and writes a PNG to
// standard output: the same bytes as the files give.
TEST(Pipes, StandardInputAndOutputGiveTheFilesBytes) {
    BmpFixture bmp;
    bmp.width = 19;
    bmp.height = 5;
    bmp.palette = standard_16_palette();
    bmp.rows.assign(5, std::vector<uint8_t>(19, 7));
    std::vector<uint8_t> unused;
    const std::vector<std::pair<std::string, Bytes>> sources = {
        {"png", grey_png(30, 7)},
        {"bmp", make_bmp(bmp)},
        {"tga", targa_of(30, 7, 1, std::vector<uint8_t>(210, 99))},
        {"jpg", make_jpeg(30, 7, 1, std::vector<uint8_t>(210, 50), unused)},
    };
    Settings settings;
    settings.pattern_width = 10;
    for (const auto& [kind, bytes] : sources) {
        SCOPED_TRACE(kind);
        const std::string source = write_file("source." + kind, bytes);
        const std::string expected = scratch_path("expected.png");
        ASSERT_EQ(run_job_to(settings, source, expected).result, 1);
        JobRun piped;
        const Bytes output = through_pipes(bytes, [&] { piped = run_job_to(settings, "-", "-"); });
        EXPECT_EQ(piped.result, 1) << piped.host.only_message();
        EXPECT_EQ(output, read_file(expected));
        // A file source to standard output, and standard input to a file.
        const Bytes to_stdout = through_pipes({}, [&] { run_job_to(settings, source, "-"); });
        EXPECT_EQ(to_stdout, read_file(expected));
        const std::string from_stdin = scratch_path("from_stdin.png");
        through_pipes(bytes, [&] { run_job_to(settings, "-", from_stdin); });
        EXPECT_EQ(read_file(from_stdin), read_file(expected));
    }
}

// Each damaged file is refused with a message that names the format and the problem; the job
// stops before its line loop or at the first bad line, and nothing is taken as made.
TEST(DamagedSources, AreRefusedWithTheFormatAndTheProblem) {
    const Bytes good = grey_png(20, 6);
    // Samples that do not compress: their rows are decoded as the file is read, so that the
    // destination's header has been made before the cut is met.
    PngFixture noise;
    noise.width = 200;
    noise.height = 400;
    noise.bit_depth = 16;
    for (uint32_t i = 0, state = 1; i < noise.width * noise.height; ++i) {
        state = state * 1664525u + 1013904223u;
        noise.samples.push_back(uint16_t(state >> 16));
    }
    const Bytes tall = make_png(noise);
    std::vector<uint8_t> unused;
    const Bytes jpeg = make_jpeg(32, 32, 1, std::vector<uint8_t>(32 * 32, 128), unused);
    Bytes bad_crc = good;
    bad_crc[30] ^= 1;  // the header chunk's checksum
    // The header chunk moved behind the next chunk.
    Bytes wrong_order(good.begin(), good.begin() + 8);
    const std::size_t ihdr_end = 8 + 25;
    wrong_order.insert(wrong_order.end(), good.begin() + ihdr_end, good.end());
    wrong_order.insert(wrong_order.end() - 12, good.begin() + 8, good.begin() + ihdr_end);
    const struct {
        const char* name;
        Bytes bytes;
        const char* expected;  // part of the message
    } cases[] = {
        {"cut in the signature", Bytes(good.begin(), good.begin() + 12), "PNG"},
        {"cut in the header", Bytes(good.begin(), good.begin() + 20), "PNG"},
        {"cut in the image data", Bytes(good.begin(), good.end() - 30), "PNG"},
        {"cut after many rows", Bytes(tall.begin(), tall.end() - std::ptrdiff_t(tall.size() / 4)),
         "PNG"},
        {"bad CRC", bad_crc, "PNG"},
        {"header not first", wrong_order, "PNG"},
        {"wider than 8191", grey_png(8192, 1),
         "Image too large...\nMax Width = 8191\nMax Height = 32767"},
        {"higher than 32767", grey_png(1, 32768),
         "Image too large...\nMax Width = 8191\nMax Height = 32767"},
        {"JPEG cut short", Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)),
         "JPEG"},
        {"JPEG header only", Bytes(jpeg.begin(), jpeg.begin() + 4), "JPEG"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string destination = scratch_path("out.png");
        const JobRun run = run_job_to(Settings{}, write_file("damaged", c.bytes), destination);
        EXPECT_EQ(run.result, 0);
        ASSERT_FALSE(run.host.messages.empty());
        EXPECT_EQ(run.host.messages[0].caption, "Source File Error");
        EXPECT_NE(run.host.messages[0].text.find(c.expected), std::string::npos)
            << run.host.messages[0].text;
        EXPECT_FALSE(std::filesystem::exists(destination));
        // Through pipes: the same refusal, no system reason for standard input (nothing failed
        // there), and nothing at all on standard output.
        JobRun piped;
        const Bytes output =
            through_pipes(c.bytes, [&] { piped = run_job_to(Settings{}, "-", "-"); });
        EXPECT_EQ(piped.result, 0);
        ASSERT_FALSE(piped.host.messages.empty());
        EXPECT_EQ(piped.host.messages[0].text, run.host.messages[0].text);
        EXPECT_EQ(piped.host.failed_files, std::vector<std::string>{});
        EXPECT_EQ(output.size(), 0u);
    }
}

}  // namespace
}  // namespace engine
