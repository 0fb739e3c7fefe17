/*
 * Checks the pixport converter, which turns a 16- or 256-colour BMP into a Type 1 Targa with a
 * 256-entry, 24-bit colour map. The first two tests call depth_table and convert_bmp_row directly.
 * The fixture tests build BMP files with bmp_image from a BmpShape, run the program through
 * convert, and compare its stdout, stderr, exit status and written file byte for byte.
 * Sixteen-colour images become depth levels of 16 per step under a grey-ramp map, while 256-colour
 * images keep their indices and palette. Refusals, command-line errors and cut-short inputs are
 * checked by their exact messages.
 */
#include <string>

#include "converters/pixport.h"
#include "test_support.h"

namespace converters_test {
namespace {

// Every run's stdout opens with this banner, and each expected transcript below is built on it.
const std::string kBanner = "\nPIXPORT Image converter\n";
// Printed after the banner for wrong argument counts, for a missing input, and after the refusal
// of 1- and 24-bit images.
const std::string kUsage =
    "\nPIXPORT Converts either a 16 or 256 color BMP format image"
    "\nto a Type 1 Targa image compatible with TERVIX."
    "\nUsage:"
    "\n  ./pixport input_bmp output_tga"
    "\nwhere:"
    "\n 'input_bmp' is either a 16 or 256 color BMP file,"
    "\n 'output_tga' is the TGA file to be created."
    "\n";

// Reversing kDepthPalette shows the table is found by colour, not by slot. Slot i holds entry 15 -
// i and gets depth 16 * (15 - i), so entry k of kDepthPalette means depth 16 * k wherever it sits.
TEST(PixportDepths, PaletteColorsBecomeTheirDepthLevels) {
    std::array<engine::RGBQUAD, 16> palette;
    std::copy(kDepthPalette.rbegin(), kDepthPalette.rend(), palette.begin());  // any order
    converters::DepthTable depths = converters::depth_table(palette);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(depths[i], 16 * (15 - i)) << i;

    // RGBQUAD order is blue, green, red, reserved, so this entry is blue 0xB4 alone. A near colour
    // is matched to a level, here 64 (level 4), while a key matching no depth colour gets 0, the
    // same as level 0.
    palette[0] = {0xB4, 0, 0, 0};        // key 0xB0: like dark blue
    palette[1] = {0x40, 0x40, 0x40, 0};  // key 0x45: not accepted
    palette[2] = {0x40, 0, 0, 0};        // key 0x40: not accepted
    depths = converters::depth_table(palette);
    EXPECT_EQ(depths[0], 64);
    EXPECT_EQ(depths[1], 0);
    EXPECT_EQ(depths[2], 0);
}

// The output span's size sets how many pixels are converted. Five pixels from 0x01 0xF2 0x3E give
// nibbles 0, 1, F, 2, 3, each looked up as 100 + nibble; the low nibble of 0x3E and the last byte
// are left over.
TEST(PixportRows, NibblesLeftPixelHighAndIndicesAsTheyAre) {
    converters::DepthTable depths;
    for (size_t i = 0; i < 16; ++i) depths[i] = uint8_t(100 + i);
    const uint8_t row4[] = {0x01, 0xF2, 0x3E, 0x00};
    Bytes pixels(5);
    converters::convert_bmp_row(row4, 4, depths, pixels);
    EXPECT_EQ(pixels, (Bytes{100, 101, 115, 102, 103}));  // the fifth from the high four bits

    // Eight-bit rows bypass the depth table and their indices are copied as they are. Only three
    // pixels are asked for, so the fourth byte is left over.
    const uint8_t row8[] = {7, 200, 255, 0};
    pixels.resize(3);
    converters::convert_bmp_row(row8, 8, depths, pixels);
    EXPECT_EQ(pixels, (Bytes{7, 200, 255}));
}

// Tests build it positionally: {4, 5, 2, 16, 0} is 4 bits, 5 x 2 pixels, 16 entries and no gap,
// while {} keeps the 1 x 1 sixteen-colour default. A negative height makes a top-down BMP.
struct BmpShape {
    int bits = 4;
    int32_t width = 1;
    int32_t height = 1;
    uint32_t palette_entries = 16;  // entries in the file; biClrUsed when not the full count
    uint32_t gap = 0;               // bytes between the palette and the rows
};

// Builds a BMP with the 40-byte header. The palette is cut, or padded with zero entries, to
// palette_entries, and the gap is filled with 0xCC. Rows are appended as given, so callers pass
// rows already padded to 4 bytes.
Bytes bmp_image(const BmpShape& shape, std::vector<engine::RGBQUAD> palette, const Bytes& rows) {
    palette.resize(shape.palette_entries);
    engine::BITMAPFILEHEADER file_header;
    // For 16 entries and no gap this is 54 + 64 = 118, the offset of the first row.
    file_header.bfOffBits = 54 + 4 * shape.palette_entries + shape.gap;
    file_header.bfSize = uint32_t(file_header.bfOffBits + rows.size());
    engine::BITMAPINFOHEADER info;
    info.biWidth = shape.width;
    info.biHeight = shape.height;
    info.biBitCount = uint16_t(shape.bits);
    // A full palette leaves biClrUsed at its default, while 2 or 17 entries at 4 bits set it.
    // Twenty-four bits with no entries leaves it unset, since 1 << 24 is not 0.
    if (shape.palette_entries != (1u << shape.bits)) info.biClrUsed = shape.palette_entries;
    // Rows are passed empty here so that the gap can go between the palette and them.
    Bytes bytes = bmp_file(file_header, info, palette, {});
    bytes.resize(bytes.size() + shape.gap, 0xCC);
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

class Pixport : public ConverterTest {
protected:
    Pixport() : ConverterTest(PIXPORT_PROGRAM, "./pixport", "in.bmp", "out.tga") {}
    // Skips the 18-byte Targa header and the 768-byte colour map (256 entries of 3 bytes), which
    // assumes the zero image ID length the header test checks.
    static Bytes pixels_of(const Bytes& targa) {
        return Bytes(targa.begin() + 18 + 768, targa.end());
    }
};

// A 5 x 2 four-bit image whose rows are 3 bytes of nibbles padded to 4. Row 0 holds 0, 1, F, 2, 3,
// which become 0, 16, 240, 32, 48; row 1 is all 8s, giving 128. Rows stay in file order with
// descriptor 0, and Targa rows carry no padding, hence 10 pixel bytes.
TEST_F(Pixport, DepthDrawingBecomesDepthLevelsWithItsWholeTranscript) {
    const RunResult result = convert(bmp_image({4, 5, 2, 16, 0}, kDepthPalette,
                                               {0x01, 0xF2, 0x30, 0x00, 0x88, 0x88, 0x80, 0x00}));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    // Each line is printed followed by a carriage return, then 24 spaces blank it out before
    // Finished.
    EXPECT_EQ(result.out, kBanner + converting() + "Converting Line 0   \rConverting Line 1   \r" +
                              std::string(24, ' ') + "\n\nFinished!\n");
    const Bytes targa = read_file(out());
    ASSERT_EQ(targa.size(), 18u + 768u + 10u);
    const engine::TARGAFILEHEADER header = decode_targa(targa);
    EXPECT_EQ(header.id_length, 0);
    EXPECT_EQ(header.color_map_type, 1);
    EXPECT_EQ(header.image_type, 1);
    EXPECT_EQ(header.color_map_first_entry, 0);
    EXPECT_EQ(header.color_map_length, 256);
    EXPECT_EQ(header.color_map_entry_size, 24);
    EXPECT_EQ(header.x_origin + header.y_origin, 0);
    EXPECT_EQ(header.width, 5);
    EXPECT_EQ(header.height, 2);
    EXPECT_EQ(header.pixel_depth, 8);
    EXPECT_EQ(header.image_descriptor, 0);
    // The colour map is a grey ramp in which entry n is n, n, n.
    for (size_t i = 0; i < 768; ++i) ASSERT_EQ(targa[18 + i], i / 3) << i;  // grey ramp
    EXPECT_EQ(pixels_of(targa), (Bytes{0, 16, 240, 32, 48, 128, 128, 128, 128, 128}));
}

// The 108- and 124-byte headers that later programs write are read as the 40-byte one: the
// palette follows the whole header.
TEST_F(Pixport, LargerInformationHeadersAreReadByTheirSize) {
    // The same image with the 40-byte header gives the reference output, which the longer headers
    // must match byte for byte.
    const Bytes rows{0x01, 0xF2, 0x30, 0x00};
    ASSERT_EQ(convert(bmp_image({4, 5, 1, 16, 0}, kDepthPalette, rows)).exit_status, 0);
    const Bytes expected = read_file(out());
    for (const uint32_t size : {108u, 124u}) {
        SCOPED_TRACE(size);
        Bytes file = bmp_image({4, 5, 1, 16, 0}, kDepthPalette, rows);
        // Zero bytes go after the 40-byte header, which ends at 54, so the palette now starts at
        // 14 + size.
        file.insert(file.begin() + 54, size - 40, 0);
        const auto put32 = [&file](size_t at, uint32_t value) {
            for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(value >> (8 * i));
        };
        // put32 writes little-endian and patches bfSize at 2, bfOffBits at 10 and biSize at 14.
        // For the 108-byte header, for example, bfOffBits is 14 + 108 + 64 = 186.
        put32(2, uint32_t(file.size()));
        put32(10, 14 + size + 64);
        put32(14, size);
        const RunResult result = convert(file);
        EXPECT_EQ(result.exit_status, 0) << result.out;
        EXPECT_EQ(read_file(out()), expected);
    }
}

// Entry i has blue i, green 255 - i, red i / 2 and reserved 0x77. The Targa map stores each entry
// as blue, green, red and drops the reserved byte.
TEST_F(Pixport, TwoHundredFiftySixColorsKeepIndicesAndPalette) {
    std::vector<engine::RGBQUAD> palette(256);
    for (size_t i = 0; i < 256; ++i)
        palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0x77};
    // Three 8-bit pixels fill a 4-byte row, and their indices pass through unchanged.
    ASSERT_EQ(convert(bmp_image({8, 3, 1, 256, 0}, palette, {9, 200, 255, 0})).exit_status, 0);
    const Bytes targa = read_file(out());
    ASSERT_EQ(targa.size(), 18u + 768u + 3u);
    for (size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(targa[18 + 3 * i], i);
        ASSERT_EQ(targa[18 + 3 * i + 1], 255 - i);
        ASSERT_EQ(targa[18 + 3 * i + 2], i / 2);
    }
    EXPECT_EQ(pixels_of(targa), (Bytes{9, 200, 255}));
}

TEST_F(Pixport, ShortPalettesAndRowOffsetsAreReadByTheHeader) {
    // Two colours used, and four bytes between the palette and the rows.
    const std::vector<engine::RGBQUAD> palette = {{255, 255, 255, 0}, {128, 128, 128, 0}};
    // Here bfOffBits is 54 + 8 + 4 = 66 and biClrUsed is 2. The nibbles are 0, 1, 5: white gives
    // level 240 and the 128 grey gives 112.
    ASSERT_EQ(convert(bmp_image({4, 3, 1, 2, 4}, palette, {0x01, 0x50, 0, 0})).exit_status, 0);
    EXPECT_EQ(pixels_of(read_file(out())), (Bytes{240, 112, 0}));  // index 5 has no colour: 0

    // A one-entry 256-colour palette: map entry 0 is copied, and entries from 1 onward are zero.
    std::vector<engine::RGBQUAD> short256 = {{1, 2, 3, 0}};
    ASSERT_EQ(convert(bmp_image({8, 1, 1, 1, 0}, short256, {0, 0, 0, 0})).exit_status, 0);
    const Bytes targa = read_file(out());
    EXPECT_EQ(Bytes(targa.begin() + 18, targa.begin() + 24), (Bytes{1, 2, 3, 0, 0, 0}));
}

TEST_F(Pixport, TopDownBmpIsWrittenInFileOrderAndSaysSo) {
    const Bytes rows = {1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0};
    // Height -3 marks a top-down file. The empty palette becomes 256 zero entries, which does not
    // affect the copied 8-bit indices.
    ASSERT_EQ(convert(bmp_image({8, 1, -3, 256, 0}, {}, rows)).exit_status, 0);
    const Bytes targa = read_file(out());
    const engine::TARGAFILEHEADER header = decode_targa(targa);
    EXPECT_EQ(header.height, 3);
    EXPECT_EQ(header.image_descriptor, engine::kTargaTopToBottom);
    // The rows keep file order 1, 2, 3, and the descriptor bit records that the top row comes
    // first instead of the rows being reversed.
    EXPECT_EQ(pixels_of(targa), (Bytes{1, 2, 3}));
}

TEST_F(Pixport, RefusesWhatItCannotReadCorrectly) {
    // Each variant patches one field of a valid file. The patched fields are the signature at byte
    // 0, biSize's low byte at 14, biCompression at 30, and bfOffBits' low byte at 10, which puts
    // the rows at 100, inside the 118 bytes of headers and palette.
    Bytes not_bmp = bmp_image({}, kDepthPalette, {0, 0, 0, 0});
    not_bmp[0] = 'P';
    Bytes core_header = bmp_image({}, kDepthPalette, {0, 0, 0, 0});
    core_header[14] = 12;
    Bytes compressed = bmp_image({8, 1, 1, 256, 0}, {}, {0, 0, 0, 0});
    compressed[30] = 1;  // biCompression: run-length
    Bytes overlapping = bmp_image({}, kDepthPalette, {0, 0, 0, 0});
    overlapping[10] = 100;  // bfOffBits inside the palette
    struct Case {
        const char* what;
        Bytes file;
        std::string message;
    };
    const Case cases[] = {
        {"no BM", not_bmp, "\nERROR: Input file is not a BMP image (no \"BM\" signature)!\n"},
        {"core header", core_header,
         "\nERROR: Can't handle a BMP information header of 12 bytes (expecting 40, 108 or "
         "124)!\n"},
        {"24-bit", bmp_image({24, 1, 1, 0, 0}, {}, {0, 0, 0, 0}),
         "\nInput image must be 16 or 256 colors !" + kUsage},
        {"1-bit", bmp_image({1, 1, 1, 2, 0}, {}, {0, 0, 0, 0}),
         "\nInput image must be 16 or 256 colors !" + kUsage},
        {"compressed", compressed, "\nERROR: Can't handle compressed BMP images!\n"},
        {"long palette", bmp_image({4, 1, 1, 17, 0}, {}, {0, 0, 0, 0}),
         "\nERROR: BMP palette of 17 colors is too long (at most 16)!\n"},
        {"overlap", overlapping,
         "\nERROR: BMP pixel data offset 100 lies inside the headers or palette!\n"},
        {"wide", bmp_image({8, 65536, 1, 256, 0}, {}, {}),
         "\nERROR: Can't handle an image of 65536 x 1 pixels (at most 65535 x 65535)!\n"},
        {"negative width", bmp_image({8, -4, 1, 256, 0}, {}, {}),
         "\nERROR: Can't handle an image of -4 x 1 pixels (at most 65535 x 65535)!\n"},
        {"high", bmp_image({8, 1, -65536, 256, 0}, {}, {}),
         "\nERROR: Can't handle an image of 1 x -65536 pixels (at most 65535 x 65535)!\n"},
    };
    // Every refusal exits 1 and reports on stdout after the banner and the converting line. Only
    // the bit-depth refusal adds the usage.
    for (const Case& c : cases) {
        const RunResult result = convert(c.file);
        EXPECT_EQ(result.exit_status, 1) << c.what;
        EXPECT_EQ(result.out, kBanner + converting() + c.message) << c.what;
    }
}

TEST_F(Pixport, CommandLineErrorsPrintTheUsage) {
    // No arguments and three arguments both print only the banner and usage.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"a", "b", "c"}}) {
        const RunResult result = run_with(args);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, kBanner + kUsage);
    }
    // A missing input is reported on stderr, yet stdout still gets the usage.
    const RunResult result = run_with({path("missing.bmp"), out()});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "\nCannot open input file '" + path("missing.bmp").string() + "'\n");
    EXPECT_EQ(result.out, kBanner + kUsage);
}

TEST_F(Pixport, TruncatedInputsStopWithTheFileName) {
    // The layout is file header 0–14, info header 14–54, two palette entries 54–62, gap 62–66, row
    // 0 66–70 and row 1 70–74. Each cut offset lies inside the part it names, and the cut in the
    // gap is reported as the first pixel row.
    const Bytes whole = bmp_image({4, 3, 2, 2, 4}, kDepthPalette, Bytes(8, 0x11));
    const Cut cuts[] = {{13, "the BITMAPFILEHEADER"},
                        {40, "the BITMAPINFOHEADER"},
                        {58, "the palette"},
                        {64, "the first pixel row"},
                        {67, "line 0"},
                        {73, "line 1"}};
    expect_cuts_reported(whole, cuts);
}

}  // namespace
}  // namespace converters_test
