// Shared by the converter tests: a scratch directory per test, the programs run as a user runs
// them, and small image files built in memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/image_records.h"

namespace converters_test {

using Bytes = std::vector<uint8_t>;

// The 16 depth colours (blue, green, red) in depth order: colour i stands for depth 16 × i.
extern const std::vector<engine::RGBQUAD> kDepthPalette;

struct RunResult {
    int exit_status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs `program` with `argv0` as its first command-line word and `args` after it.
RunResult run_program(const std::string& program, const std::string& argv0,
                      const std::vector<std::string>& args, const std::filesystem::path& scratch);

Bytes read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Header, image ID, colour map bytes and pixel bytes, in file order.
Bytes targa_file(const engine::TARGAFILEHEADER& header, std::span<const uint8_t> id,
                 std::span<const uint8_t> color_map, std::span<const uint8_t> pixels);
Bytes bmp_file(const engine::BITMAPFILEHEADER& file_header,
               const engine::BITMAPINFOHEADER& info_header,
               std::span<const engine::RGBQUAD> palette, std::span<const uint8_t> rows);

engine::TARGAFILEHEADER decode_targa(std::span<const uint8_t> file);
engine::BITMAPFILEHEADER decode_bmp_file_header(std::span<const uint8_t> file);
engine::BITMAPINFOHEADER decode_bmp_info_header(std::span<const uint8_t> file);

engine::TARGAFILEHEADER targa_header(uint8_t type, uint16_t width, uint16_t height, uint8_t bits);

// A scratch directory, removed after the test.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    RunResult run(const char* program, const std::string& argv0,
                  const std::vector<std::string>& args) {
        return run_program(program, argv0, args, dir_);
    }

    std::filesystem::path dir_;
};

// One converter run on an input and an output file in the scratch directory.
class ConverterTest : public ScratchTest {
protected:
    ConverterTest(const char* program, std::string argv0, std::string input, std::string output)
        : program_(program),
          argv0_(std::move(argv0)),
          input_(std::move(input)),
          output_(std::move(output)) {}

    std::string in() const { return path(input_).string(); }
    std::string out() const { return path(output_).string(); }
    RunResult run_with(const std::vector<std::string>& args) { return run(program_, argv0_, args); }
    // Writes the input file and converts it, with `extra` after the two file names.
    RunResult convert(const Bytes& input, const std::vector<std::string>& extra = {});
    // What the programs print before they read the input.
    std::string converting() const { return "\nConverting " + in() + " to " + out() + "...\n"; }

    // Each cut of `whole` ends with exit status 1 and the message naming the input and the part.
    struct Cut {
        size_t length;
        std::string part;
    };
    void expect_cuts_reported(const Bytes& whole, std::span<const Cut> cuts);

private:
    const char* program_;
    std::string argv0_, input_, output_;
};

}  // namespace converters_test
