// PNG fixtures for the tests, encoded by the PNG library from given samples, and a job run with
// its destination's kind told from its name as the front ends do.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/job.h"
#include "engine/picture.h"
#include "image_test_support.h"

namespace engine_test {

struct PngFixture {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t color_type = 0;  // 0 grey, 2 RGB, 3 palette, 4 grey + alpha, 6 RGBA
    uint8_t bit_depth = 8;
    bool interlaced = false;
    std::vector<uint16_t> samples;  // per pixel, the colour type's samples
    std::vector<engine::RgbColor> palette;
    std::vector<uint8_t> palette_alpha;        // tRNS of a palette picture
    std::optional<uint16_t> transparent_grey;  // tRNS of a grey picture
};

// Samples per pixel of a PNG colour type.
int png_channels(uint8_t color_type);
// Samples with every kind of step between neighbours: the value of `channel` at pixel (x, y),
// 0..max.
inline uint32_t sample_pattern(uint32_t x, uint32_t y, uint32_t channel, uint32_t max) {
    return ((x * 7 + y * 13 + channel * 29) * 2654435761u >> 8) % (max + 1);
}
Bytes make_png(const PngFixture& fixture);

struct JobRun {
    int16_t result = 0;
    RecordingHost host;
};
// Runs a job from a fresh random state of the start seed.
JobRun run_job_to(engine::Settings settings, const std::string& source,
                  const std::string& destination, const std::string& background = "",
                  const std::string& color_file = "");

// The picture a file shows; fails the test when it cannot be read.
engine::Picture picture_of(const std::string& path);

}  // namespace engine_test

namespace engine_test {

// A JPEG of `channels` (1 grey, 3 RGB) 8-bit samples, made and read back by the JPEG library:
// `decoded` receives the samples a reader must see.
Bytes make_jpeg(uint32_t width, uint32_t height, int channels, const std::vector<uint8_t>& samples,
                std::vector<uint8_t>& decoded);

// Runs `job` with standard input reading `input` through a pipe and standard output going into
// a pipe, and returns what was written to standard output.
Bytes through_pipes(const Bytes& input, const std::function<void()>& job);

}  // namespace engine_test
