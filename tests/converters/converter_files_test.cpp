// What the three programs share: ending cleanly on any malformed input. (What they do to the
// files around them is in hostile_scenarios_test.cpp.)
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

// Builds one input that each converter accepts. The fuzz test below mutates these inputs.
class AnyConverter : public ScratchTest {
protected:
    struct Program {
        const char* path;
        const char* input;
        Bytes image;
    };
    std::vector<Program> programs() const {
        // A 2 x 1 true colour Targa with 16 bits per pixel, two bytes per pixel.
        engine::TARGAFILEHEADER depth = targa_header(engine::kTargaTrueColor, 2, 1, 16);
        const Bytes depth_pixels = {0x00, 0x80, 0x00, 0x81};
        engine::BITMAPFILEHEADER file_header;
        // The pixels start after the 54 bytes of the two headers and 16 palette entries of 4 bytes
        // each.
        file_header.bfOffBits = 54 + 64;
        engine::BITMAPINFOHEADER info;
        info.biWidth = 2;
        info.biHeight = 1;
        info.biBitCount = 4;
        // The two 4-bit pixels share one byte, 0x0F, and the row is padded to 4 bytes.
        const Bytes row = {0x0F, 0, 0, 0};
        return {{ZDEPTH_PROGRAM, "in.tga", targa_file(depth, {}, {}, depth_pixels)},
                {QUANTIX_PROGRAM, "in.tga",
                 targa_file(targa_header(engine::kTargaGreyscale, 1, 1, 8), {}, {}, Bytes{9})},
                {PIXPORT_PROGRAM, "in.bmp", bmp_file(file_header, info, kDepthPalette, row)}};
    }
};

// Runs a converter's whole program in this process (so the sanitizers watch it), its printing
// thrown away; returns the exit status.
int run_in_process(int (*program)(int, char**), const std::string& input,
                   const std::string& output) {
    // The strings are copied because argv needs modifiable char buffers.
    std::string name = "converter", in = input, out = output;
    char* argv[] = {name.data(), in.data(), out.data(), nullptr};
    // Flushing first keeps earlier buffered output from being sent to /dev/null.
    std::fflush(stdout);
    std::fflush(stderr);
    // Saves descriptors 1 and 2 and points both at /dev/null, closing the extra descriptor.
    const int saved_out = dup(1), saved_err = dup(2);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(null);
    const int status = program(3, argv);
    // The program's buffered output is flushed into /dev/null before the saved descriptors are
    // restored.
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
    // A fixed seed makes the same 900 mutations on every run. next() is a linear congruential
    // generator whose low 8 bits are dropped before taking the remainder.
    uint32_t state = 12345;
    const auto next = [&state](uint32_t below) {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % below;
    };
    const std::vector<Program> fixtures = programs();
    for (size_t p = 0; p < fixtures.size(); ++p) {
        for (int m = 0; m < kMutationsPerProgram; ++m) {
            Bytes image = fixtures[p].image;
            // Appends 0 to 7 bytes of 0x5A past the data the headers describe.
            image.resize(image.size() + next(8), 0x5A);  // sometimes longer than it says
            // Changes 1 to 4 bytes, all within the first 60 bytes, where the headers and palette
            // lie.
            for (uint32_t changes = 1 + next(4); changes > 0; --changes)
                image[next(uint32_t(std::min<size_t>(image.size(), 60)))] = uint8_t(next(256));
            // One time in three, the file is then cut to a random length shorter than it is.
            if (next(3) == 0) image.resize(next(uint32_t(image.size())));
            write_file(path(fixtures[p].input), image);
            const int status = run_in_process(entries[p], path(fixtures[p].input), path("out"));
            // The only acceptable results are status 0 or 1. A crash or other status fails, naming
            // the program and mutation.
            EXPECT_TRUE(status == 0 || status == 1)
                << fixtures[p].path << " mutation " << m << " status " << status;
        }
    }
}

}  // namespace
}  // namespace converters_test
