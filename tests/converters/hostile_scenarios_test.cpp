// The three converters run as a user runs them on files that must not be lost: the input under
// a second name, the arguments swapped, an input that ends early, a file size limit and a full
// device while the output is written, and a read-only folder. A failed run leaves every file as
// it was and nothing else behind.
#include "hostile_scenarios.h"

#include "test_support.h"

namespace converters_test {
namespace {

using hostile::file;
using hostile::link;
using hostile::Scenario;

// What a converter reads and writes.
struct Converter {
    const char* program;
    std::string argv0;
    std::string in, out;  // file names with their extensions
    Bytes small, large;   // a large input gives an output of more than kLimit bytes
    Bytes other_kind;     // a file of the output's kind, which the program refuses as input
    std::string refused;  // what it says of that file
};

constexpr uint64_t kLimit = 4096;
constexpr uint16_t kLargeWidth = 4096, kLargeHeight = 2;

// The table every converter goes through.
std::vector<Scenario> scenarios(const Converter& c) {
    const Bytes cut = hostile::cut_short(c.small, 1);
    const std::string ends_early = "' ends before line 0!";
    const std::string cannot_write = "\nERROR: Cannot write output file '" + c.out + "'!\n";
    const std::string cannot_open = "\nCannot open output file '" + c.out + "'";
    return {
        {"the input named as ./x",
         {file(c.in, c.small)},
         {c.in, "./" + c.in},
         1,
         "\nCannot open output file './" + c.in + "' (it is the input file)\n"},
        {"the output a link to the input",
         {file(c.in, c.small), link(c.out, c.in)},
         {c.in, c.out},
         1,
         cannot_open + " (it is the input file)\n"},
        {"swapped arguments",
         {file(c.in, c.small), file(c.out, c.other_kind)},
         {c.out, c.in},
         1,
         c.refused},
        {"an output link is written through and stays a link",
         {file(c.in, c.small), file("real", c.other_kind), link(c.out, "real")},
         {c.in, c.out},
         0,
         "Finished!",
         {},
         {"real"}},
        {"a truncated input over an existing output",
         {file(c.in, cut), file(c.out, c.other_kind)},
         {c.in, c.out},
         1,
         ends_early},
        {"a truncated input over none", {file(c.in, cut)}, {c.in, c.out}, 1, ends_early},
        {"a file size limit over an existing output",
         {file(c.in, c.large), file(c.out, c.other_kind)},
         {c.in, c.out},
         1,
         cannot_write,
         {},
         {},
         kLimit},
        {"a file size limit over none",
         {file(c.in, c.large)},
         {c.in, c.out},
         1,
         cannot_write,
         {},
         {},
         kLimit},
        {"a full device",
         {file(c.in, c.small)},
         {c.in, "/dev/full"},
         1,
         "\nERROR: Cannot write output file '/dev/full'!\n"},
        {"a read-only folder with the output in it",
         {file(c.in, c.small), file(c.out, c.other_kind)},
         {c.in, c.out},
         1,
         cannot_open,
         {},
         {},
         0,
         true},
        {"a read-only folder without it",
         {file(c.in, c.small)},
         {c.in, c.out},
         1,
         cannot_open,
         {},
         {},
         0,
         true},
    };
}

void run_scenarios(const Converter& c) {
    hostile::run_table(hostile::executable(c.program, c.argv0), scenarios(c));
}

Bytes depth_targa(uint16_t width, uint16_t height) {
    Bytes depths;
    for (int pixel = 0; pixel < width * height; ++pixel)
        depths.insert(depths.end(), {0x00, uint8_t(0x80 + pixel % 2)});
    return targa_file(targa_header(engine::kTargaTrueColor, width, height, 16), {}, {}, depths);
}

Bytes grey_targa(uint16_t width, uint16_t height) {
    return targa_file(targa_header(engine::kTargaGreyscale, width, height, 8), {}, {},
                      Bytes(size_t(width) * height, 0x40));
}

Bytes depth_bmp(int32_t width, int32_t height) {
    engine::BITMAPFILEHEADER file_header;
    file_header.bfOffBits = 54 + 64;
    engine::BITMAPINFOHEADER info;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = 4;
    return bmp_file(file_header, info, kDepthPalette,
                    Bytes(engine::bmp_row_bytes(uint32_t(width), 4) * size_t(height), 0x0F));
}

TEST(HostileScenarios, Zdepth) {
    run_scenarios({ZDEPTH_PROGRAM, "zdepth", "in.tga", "out.tga", depth_targa(2, 1),
                   depth_targa(kLargeWidth, kLargeHeight), grey_targa(2, 1),
                   "ERROR: Expecting Type 2 Targa file!"});
}

TEST(HostileScenarios, Quantix) {
    run_scenarios({QUANTIX_PROGRAM, "quantix", "in.tga", "out.bmp", grey_targa(2, 1),
                   grey_targa(kLargeWidth, kLargeHeight), depth_bmp(2, 1),
                   "ERROR: Expecting Type 1, 2 or 3 Targa file!"});
}

TEST(HostileScenarios, Pixport) {
    run_scenarios({PIXPORT_PROGRAM, "pixport", "in.bmp", "out.tga", depth_bmp(2, 1),
                   depth_bmp(kLargeWidth, kLargeHeight), grey_targa(2, 1),
                   "ERROR: Input file is not a BMP image (no \"BM\" signature)!"});
}

}  // namespace
}  // namespace converters_test
