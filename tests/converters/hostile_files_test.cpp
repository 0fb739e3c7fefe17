// Hostile inputs for the three converters, run in this process (so the sanitizers watch them):
// cut at every header field, in the palette or colour map and in a line; sizes at the limits;
// colour maps of every entry size and odd lengths. Each ends with its status and message,
// leaves no descriptor open and never leaves an output that its header says is whole after a
// failure.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "converters/pixport.h"
#include "converters/quantix.h"
#include "converters/zdepth.h"
#include "test_support.h"

namespace converters_test {
namespace {

using Program = int (*)(int, char**);

// Counts the entries of /proc/self/fd, which includes the listing's own descriptor. The comparison
// still holds because both counts include it.
int open_descriptors() {
    using std::filesystem::directory_iterator;
    return int(std::distance(directory_iterator("/proc/self/fd"), directory_iterator()));
}

struct Hostile {
    std::string name;
    Bytes input;
    std::string message;  // printed on standard output; "" for a conversion that succeeds
    // Extra arguments added after the input and output paths.
    std::vector<std::string> extra = {};
};

Bytes cut(Bytes bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

// The size an output's header says the whole file has (0 without a whole header).
uint64_t claimed_size(const Bytes& file) {
    if (file.size() >= 6 && file[0] == 'B' && file[1] == 'M')
        return decode_bmp_file_header(file).bfSize;
    if (file.size() < engine::kTargaHeaderSize) return 0;
    const engine::TARGAFILEHEADER h = decode_targa(file);
    return engine::kTargaHeaderSize + h.id_length +
           uint64_t(h.color_map_length) * (h.color_map_entry_size / 8) +
           uint64_t(h.width) * h.height * (h.pixel_depth / 8);
}

class HostileInput : public ScratchTest {
protected:
    // Runs `program` on each case with its printing caught, and checks what it leaves.
    void expect_cases(Program program, const std::vector<Hostile>& cases) {
        for (const Hostile& c : cases) {
            SCOPED_TRACE(c.name);
            write_file(path("in"), c.input);
            std::filesystem::remove(path("out"));
            const int before = open_descriptors();
            std::string printed;
            const int status = run_caught(program, c.extra, printed);
            EXPECT_EQ(open_descriptors(), before);
            // An empty expected message means success with status 0. Any other message expects
            // status 1. An empty message is found in any printed text.
            EXPECT_EQ(status, c.message.empty() ? kExitSuccessStatus : 1) << printed;
            EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
            // Leaving no output at all is acceptable in either outcome.
            if (!std::filesystem::exists(path("out"))) continue;
            const Bytes output = read_file(path("out"));
            // After success the output must be exactly as long as its header claims. After failure
            // it must be empty or shorter, so it can never look whole.
            if (status == 0)
                EXPECT_EQ(output.size(), claimed_size(output));
            else
                EXPECT_TRUE(output.empty() || output.size() < claimed_size(output))
                    << output.size();
        }
    }

private:
    static constexpr int kExitSuccessStatus = 0;

    // Builds argv as "converter in out" plus the extras, sends standard output to the file
    // "printed" during the run, then reads that file back.
    int run_caught(Program program, const std::vector<std::string>& extra, std::string& printed) {
        std::vector<std::string> words = {"converter", path("in").string(), path("out").string()};
        words.insert(words.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        const int caught = open(path("printed").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(caught, STDOUT_FILENO);
        close(caught);
        const int status = program(int(words.size()), argv.data());
        std::fflush(stdout);
        dup2(saved, STDOUT_FILENO);
        close(saved);
        const Bytes text = read_file(path("printed"));
        printed.assign(text.begin(), text.end());
        return status;
    }
};

// Builds the end of the messages for input that ends too early, which the checks find inside the
// whole printed text.
std::string ends_before(const std::string& part) { return "' ends before " + part + "!\n"; }

// Builds a whole Targa: the colour map type is set when either map field is nonzero, map entries
// are filled with 0x50, and default pixels are filled with 0x30.
Bytes targa(uint8_t type, uint16_t width, uint16_t height, uint8_t bits, uint16_t map_length = 0,
            uint8_t map_bits = 0, Bytes pixels = {}) {
    engine::TARGAFILEHEADER header = targa_header(type, width, height, bits);
    header.color_map_type = map_length != 0 || map_bits != 0;
    header.color_map_length = map_length;
    header.color_map_entry_size = map_bits;
    if (pixels.empty()) pixels.assign(size_t(width) * height * (bits / 8), 0x30);
    return targa_file(header, {}, Bytes(size_t(map_length) * (map_bits / 8), 0x50), pixels);
}

// Builds a whole BMP. For 16 x 4 at 4 bits with a 16-entry palette, bfOffBits is 54 + 64 = 118,
// rows are 8 bytes, and bfSize is 118 + 32 = 150.
Bytes bmp(int32_t width, int32_t height, uint16_t bits, std::vector<engine::RGBQUAD> palette) {
    engine::BITMAPFILEHEADER file_header;
    file_header.bfOffBits = uint32_t(54 + palette.size() * 4);
    engine::BITMAPINFOHEADER info;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = bits;
    // A negative height still gives its absolute number of rows.
    const uint64_t rows = uint64_t(height < 0 ? -int64_t(height) : height);
    const Bytes pixels(engine::bmp_row_bytes(uint32_t(width), bits) * rows, 0x21);
    file_header.bfSize = uint32_t(file_header.bfOffBits + pixels.size());
    return bmp_file(file_header, info, palette, pixels);
}

// Cuts at the start of each header field of a Targa file.
void add_targa_header_cuts(std::vector<Hostile>& cases, const Bytes& whole) {
    // These are the offsets where the Targa header fields start: ID length, map type, image type,
    // map origin, map length, map entry size, x and y origin, width, height, depth and descriptor.
    for (size_t at : {0, 1, 2, 3, 5, 7, 8, 10, 12, 14, 16, 17})
        cases.push_back({"header cut at " + std::to_string(at), cut(whole, at),
                         ends_before("the TARGAFILEHEADER")});
}

TEST_F(HostileInput, Quantix) {
    const Bytes grey = targa(engine::kTargaGreyscale, 16, 4, 8);
    const Bytes mapped = targa(engine::kTargaColorMapped, 16, 4, 8, 256, 24);
    std::vector<Hostile> cases = {{"whole", grey, ""}};
    add_targa_header_cuts(cases, grey);
    // Only the header is left, with an ID length of 255, so reading the image ID must fail.
    Bytes id_only = cut(grey, 18);
    id_only[0] = 255;
    const std::string refused_map = "ERROR: Expecting 24-bit wide color map entries!";
    cases.insert(
        cases.end(),
        {
            {"ID length 255 and nothing after", id_only, ends_before("the image ID field")},
            {"colour map cut", cut(mapped, 18 + 100), ends_before("the color map")},
            {"cut in a line", cut(grey, 18 + 16 + 3), ends_before("line 1")},
            {"16-colour output cut in a line", cut(grey, 18 + 5), ends_before("line 0"), {"16"}},
            {"colour map length 0", targa(engine::kTargaColorMapped, 16, 4, 8, 0, 24), ""},
            {"colour map length 257", targa(engine::kTargaColorMapped, 16, 4, 8, 257, 24), ""},
            {"16-bit colour map", targa(engine::kTargaColorMapped, 16, 4, 8, 256, 16), refused_map},
            {"32-bit colour map", targa(engine::kTargaColorMapped, 16, 4, 8, 256, 32), refused_map},
            {"width 0", targa(engine::kTargaGreyscale, 0, 4, 8), ""},
            {"height 0", targa(engine::kTargaGreyscale, 16, 0, 8), ""},
            {"width 8191", targa(engine::kTargaGreyscale, 8191, 2, 8), ""},
            {"width 8192", targa(engine::kTargaGreyscale, 8192, 2, 8), ""},
            {"width 65535", targa(engine::kTargaGreyscale, 65535, 1, 8), ""},
            {"height 65535 with one line",
             cut(targa(engine::kTargaGreyscale, 16, 65535, 8), 18 + 16), ends_before("line 1")},
        });
    expect_cases(converters::run_quantix, cases);
}

TEST_F(HostileInput, Zdepth) {
    Bytes depths;
    // Each pixel is two bytes: a low byte of 0, and a high byte that cycles through 0x80 to 0x82.
    for (int pixel = 0; pixel < 16 * 4; ++pixel)
        depths.insert(depths.end(), {0, uint8_t(0x80 + pixel % 3)});
    const Bytes whole = targa(engine::kTargaTrueColor, 16, 4, 16, 0, 0, depths);
    std::vector<Hostile> cases = {{"whole", whole, ""}};
    add_targa_header_cuts(cases, whole);
    Bytes id_only = cut(whole, 18);
    id_only[0] = 255;
    cases.insert(
        cases.end(),
        {
            {"ID length 255 and nothing after", id_only, ends_before("the image ID field")},
            {"cut in a line", cut(whole, 18 + 32 + 7), ends_before("line 1")},
            {"colour map", targa(engine::kTargaTrueColor, 16, 4, 16, 256, 24),
             "ERROR: Can't handle image with color map!"},
            {"width 0", targa(engine::kTargaTrueColor, 0, 4, 16),
             "Can't find any depth information!"},
            {"height 0", targa(engine::kTargaTrueColor, 16, 0, 16),
             "Can't find any depth information!"},
            {"width 65535, one line", targa(engine::kTargaTrueColor, 65535, 1, 24),
             "Can't find any depth information!"},
        });
    expect_cases(converters::run_zdepth, cases);
}

TEST_F(HostileInput, Pixport) {
    const Bytes whole = bmp(16, 4, 4, kDepthPalette);  // headers 54, palette 64, rows of 8 bytes
    std::vector<Hostile> cases = {{"whole", whole, ""}};
    // The file header cuts are at the signature, bfSize, the reserved field and bfOffBits.
    for (size_t at : {0, 1, 2, 6, 10})
        cases.push_back({"file header cut at " + std::to_string(at), cut(whole, at),
                         ends_before("the BITMAPFILEHEADER")});
    // Each offset from 14 to 50 starts a field of the info header.
    for (size_t at : {14, 18, 22, 26, 28, 30, 34, 38, 42, 46, 50})
        cases.push_back({"info header cut at " + std::to_string(at), cut(whole, at),
                         ends_before("the BITMAPINFOHEADER")});
    // The palette cuts fall at its start and partway in, at byte 30 of its 64.
    for (size_t at : {54, 54 + 30})
        cases.push_back(
            {"palette cut at " + std::to_string(at), cut(whole, at), ends_before("the palette")});
    std::vector<engine::RGBQUAD> unknown = kDepthPalette;
    unknown[3] = {0x40, 0x11, 0x99, 0};  // no depth level has this colour: depth 0
    const std::string too_large = "ERROR: Can't handle an image of ";
    cases.insert(
        cases.end(),
        {
            {"cut in a line", cut(whole, 118 + 8 + 3), ends_before("line 1")},
            {"negative height", bmp(16, -4, 4, kDepthPalette), ""},
            {"palette colours tervix does not know", bmp(16, 4, 4, unknown), ""},
            {"width 0", bmp(0, 4, 4, kDepthPalette), ""},
            {"height 0", bmp(16, 0, 4, kDepthPalette), ""},
            {"width 8191", bmp(8191, 1, 8, std::vector<engine::RGBQUAD>(256)), ""},
            {"width 8192", bmp(8192, 1, 4, kDepthPalette), ""},
            {"width 65535", bmp(65535, 1, 4, kDepthPalette), ""},
            {"width 65536", cut(bmp(65536, 1, 4, kDepthPalette), 118), too_large + "65536 x 1"},
            {"height -65536", cut(bmp(16, -65536, 4, kDepthPalette), 118),
             too_large + "16 x -65536"},
        });
    expect_cases(converters::run_pixport, cases);
}

}  // namespace
}  // namespace converters_test
