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

// A scratch directory, removed after the test.
class ConverterTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::filesystem::path path(const std::string& name) const { return dir_ / name; }
    RunResult run(const char* program, const std::string& argv0, const std::vector<std::string>& args) {
        return run_program(program, argv0, args, dir_);
    }

    std::filesystem::path dir_;
};

}  // namespace converters_test
