// What the three programs share: refusing to overwrite their input, noticing a full disk, and
// ending cleanly on any malformed input.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "converters/pixport.h"
#include "converters/quantix.h"
#include "converters/zdepth.h"

#include "test_support.h"

namespace converters_test {
namespace {

class AnyConverter : public ScratchTest {
protected:
    struct Program {
        const char* path;
        const char* input;
        Bytes image;
    };
    std::vector<Program> programs() const {
        engine::TARGAFILEHEADER depth = targa_header(engine::kTargaTrueColor, 2, 1, 16);
        const Bytes depth_pixels = {0x00, 0x80, 0x00, 0x81};
        engine::BITMAPFILEHEADER file_header;
        file_header.bfOffBits = 54 + 64;
        engine::BITMAPINFOHEADER info;
        info.biWidth = 2;
        info.biHeight = 1;
        info.biBitCount = 4;
        const Bytes row = {0x0F, 0, 0, 0};
        return {{ZDEPTH_PROGRAM, "in.tga", targa_file(depth, {}, {}, depth_pixels)},
                {QUANTIX_PROGRAM, "in.tga",
                 targa_file(targa_header(engine::kTargaGreyscale, 1, 1, 8), {}, {}, Bytes{9})},
                {PIXPORT_PROGRAM, "in.bmp", bmp_file(file_header, info, kDepthPalette, row)}};
    }
};

TEST_F(AnyConverter, RefusesToWriteOverItsInput) {
    for (const Program& program : programs()) {
        write_file(path(program.input), program.image);
        const std::string input = path(program.input).string();
        // The same file by another name.
        const std::string alias = (dir_ / "." / program.input).string();
        const RunResult result = run(program.path, "converter", {input, alias});
        EXPECT_EQ(result.exit_status, 1) << program.path;
        EXPECT_EQ(result.err, "\nCannot open output file '" + alias + "' (it is the input file)\n");
        EXPECT_EQ(read_file(input), program.image) << program.path;
    }
}

TEST_F(AnyConverter, FailedWritesAreErrors) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    for (const Program& program : programs()) {
        write_file(path(program.input), program.image);
        const RunResult result = run(program.path, "converter", {path(program.input), "/dev/full"});
        EXPECT_EQ(result.exit_status, 1) << program.path;
        EXPECT_NE(result.out.find("\nERROR: Cannot write output file '/dev/full'!\n"),
                  std::string::npos)
            << result.out;
        EXPECT_EQ(result.out.find("Finished!"), std::string::npos);
    }
}

// A file size limit stops the output part-way: the write fails and is reported (the programs
// ignore the signal that would otherwise end them), never taken as success, and leaves no output.
TEST_F(AnyConverter, FileSizeLimitIsAFailedWrite) {
    // Two wide lines: outputs of more than 8 KB, and a transcript far below the limit.
    constexpr uint16_t kWidth = 4096, kHeight = 2;
    constexpr uint64_t kLimit = 4096;
    Bytes depths;
    for (int pixel = 0; pixel < kWidth * kHeight; ++pixel)
        depths.insert(depths.end(), {0x00, uint8_t(0x80 + pixel % 2)});
    const Bytes greys(size_t(kWidth) * kHeight, 0x40);
    engine::BITMAPFILEHEADER file_header;
    file_header.bfOffBits = 54 + 64;
    engine::BITMAPINFOHEADER info;
    info.biWidth = kWidth;
    info.biHeight = kHeight;
    info.biBitCount = 4;
    const Bytes rows(size_t(kWidth) * kHeight / 2, 0x0F);
    const auto targa = [&](uint8_t type, uint8_t bits, const Bytes& pixels) {
        return targa_file(targa_header(type, kWidth, kHeight, bits), {}, {}, pixels);
    };
    const std::vector<Program> large = {
        {ZDEPTH_PROGRAM, "in.tga", targa(engine::kTargaTrueColor, 16, depths)},
        {QUANTIX_PROGRAM, "in.tga", targa(engine::kTargaGreyscale, 8, greys)},
        {PIXPORT_PROGRAM, "in.bmp", bmp_file(file_header, info, kDepthPalette, rows)}};
    for (const Program& program : large) {
        write_file(path(program.input), program.image);
        const std::string output = path("out").string();
        const RunResult result =
            run(program.path, "converter", {path(program.input), output}, kLimit);
        EXPECT_EQ(result.exit_status, 1) << program.path;
        EXPECT_NE(result.out.find("\nERROR: Cannot write output file '" + output + "'!\n"),
                  std::string::npos)
            << program.path << result.out;
        EXPECT_EQ(result.out.find("Finished!"), std::string::npos) << program.path;
        // The half-written output is dropped, and its temporary file with it.
        for (const auto& entry : std::filesystem::directory_iterator(dir_))
            EXPECT_FALSE(entry.path().filename().string().starts_with(".out")) << entry.path();
        EXPECT_FALSE(std::filesystem::exists(output)) << program.path;
    }
}

// Runs a converter's whole program in this process (so the sanitizers watch it), its printing
// thrown away; returns the exit status.
int run_in_process(int (*program)(int, char**), const std::string& input,
                   const std::string& output) {
    std::string name = "converter", in = input, out = output;
    char* argv[] = {name.data(), in.data(), out.data(), nullptr};
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_out = dup(1), saved_err = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
    const int status = program(3, argv);
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_out, 1);
    dup2(saved_err, 2);
    close(saved_out);
    close(saved_err);
    return status;
}

TEST_F(AnyConverter, MalformedInputsEndWithAStatusNeverACrash) {
    constexpr int kMutationsPerProgram = 300;
    const std::array<int (*)(int, char**), 3> entries = {
        converters::run_zdepth, converters::run_quantix, converters::run_pixport};
    uint32_t state = 12345;
    const auto next = [&state](uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    const std::vector<Program> fixtures = programs();
    for (size_t p = 0; p < fixtures.size(); ++p) {
        for (int m = 0; m < kMutationsPerProgram; ++m) {
            Bytes image = fixtures[p].image;
            image.resize(image.size() + next(8), 0x5A);  // sometimes longer than it says
            for (uint32_t changes = 1 + next(4); changes > 0; --changes)
                image[next(uint32_t(std::min<size_t>(image.size(), 60)))] = uint8_t(next(256));
            if (next(3) == 0) image.resize(next(uint32_t(image.size())));
            write_file(path(fixtures[p].input), image);
            const int status = run_in_process(entries[p], path(fixtures[p].input), path("out"));
            EXPECT_TRUE(status == 0 || status == 1)
                << fixtures[p].path << " mutation " << m << " status " << status;
        }
    }
}

}  // namespace
}  // namespace converters_test
