// The trace names the decoder that read each source, and the stages with their threads.
#include "engine/trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/picture.h"
#include "png_test_support.h"

namespace engine {
namespace {

using engine_test::Bytes;

// A grey 8-bit PNG from our own writer: its image data comes in independent runs.
std::string written_png(const std::string& name, uint32_t width, uint32_t height) {
    PngFormat format;
    format.width = width;
    format.height = height;
    std::vector<uint16_t> samples(std::size_t(width) * height);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            uint16_t(engine_test::sample_pattern(uint32_t(i % width), uint32_t(i / width), 0, 255));
    const std::string path = engine_test::scratch_path(name);
    std::string problem;
    EXPECT_TRUE(write_png_picture(path, format, samples, problem, 2)) << problem;
    return path;
}

// One deflate stream, as the PNG library writes it: grey (colour type 0) or RGB (2).
std::string library_png(const std::string& name, uint32_t width, uint32_t height,
                        uint8_t color_type) {
    engine_test::PngFixture fixture;
    fixture.width = width;
    fixture.height = height;
    fixture.color_type = color_type;
    fixture.samples.resize(std::size_t(width) * height * (color_type == 2 ? 3 : 1));
    for (std::size_t i = 0; i < fixture.samples.size(); ++i)
        fixture.samples[i] = uint16_t(i * 7 % 251);
    return engine_test::write_file(name, engine_test::make_png(fixture));
}

std::string targa_source(const std::string& name) {
    engine_test::TargaFixture fixture;
    fixture.header = engine_test::targa_header(kTargaGreyscale, 40, 30, 8);
    fixture.pixels.assign(40 * 30, 90);
    return engine_test::write_file(name, engine_test::make_targa(fixture));
}

std::string bmp_source(const std::string& name) {
    engine_test::BmpFixture fixture;
    fixture.width = 40;
    fixture.height = 30;
    fixture.palette = engine_test::standard_16_palette();
    fixture.rows.assign(30, Bytes(40, 3));
    return engine_test::write_file(name, engine_test::make_bmp(fixture));
}

std::string jpeg_source(const std::string& name) {
    std::vector<uint8_t> decoded;
    return engine_test::write_file(
        name, engine_test::make_jpeg(40, 30, 1, std::vector<uint8_t>(40 * 30, 120), decoded));
}

TEST(Trace, NamesTheDecoderThatReadEachSource) {
    const struct {
        std::string source;
        std::string_view decoder;
    } cases[] = {
        // Larger than one run of the writer's image data, so there are several to decode apart.
        {written_png("trace_runs.png", 1200, 700), kTracePngParallel},
        {library_png("trace_one_stream.png", 60, 40, 0), kTracePngStream},
        {library_png("trace_rgb.png", 60, 40, 2), kTracePngLibrary},
        {targa_source("trace.tga"), kTraceTarga},
        {bmp_source("trace.bmp"), kTraceBmp},
        {jpeg_source("trace.jpg"), kTraceJpeg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        const TraceCatcher catcher;
        const engine_test::JobRun run =
            engine_test::run_job_to({}, c.source, engine_test::scratch_path("trace_out.png"));
        ASSERT_EQ(run.result, 1);
        EXPECT_EQ(catcher.lines_starting("source "),
                  std::vector<std::string>{"source " + c.source + ": " + std::string(c.decoder)});
        // Every stage of the job says its threads and time.
        for (const char* stage : {"stage prepare: ", "stage lines: ", "stage finish: "})
            EXPECT_EQ(catcher.lines_starting(stage).size(), 1u) << stage;
    }
}

TEST(Trace, SaysNothingUnlessAsked) {
    // No catcher, and the tests run without TERVIX_TRACE: nothing is caught or printed.
    if (trace_on()) GTEST_SKIP() << "TERVIX_TRACE is set";
    ::testing::internal::CaptureStderr();
    trace("%s", "not shown");
    { const TraceStage stage("quiet"); }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace engine
