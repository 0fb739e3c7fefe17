/*
 * Checks the quantix converter, which turns a Type 1, 2 or 3 Targa into a 16- or 256-colour BMP,
 * the count coming from an optional third argument. Free-function tests cover parse_bmp_type and
 * convert_targa_line. The fixture tests build Targa files with targa_header and targa_file, run
 * the program, and decode the BMP headers, palette and rows. In 256 colours grey and mapped pixels
 * keep their value, and true-colour pixels become their red byte. In 16 colours each pixel keeps
 * the top four bits of its grey value or of the red of the pixel or its map entry, two pixels to a
 * byte.
 */
#include <string>

#include "converters/quantix.h"
#include "test_support.h"

namespace converters_test {
namespace {

// Banner that opens every run's stdout.
const std::string kBanner = "\nQUANTIX Image converter\n";
// Printed after the banner for wrong argument counts, a missing input, a bad bmp_type and the
// refusals marked with usage below.
const std::string kUsage =
    "\nQUANTIX Converts either a Type 1, 2 or 3 Targa format image"
    "\nto either a 16 or 256 color BMP image compatible with TERVIX."
    "\nUsage:"
    "\n  quantix input_tga output_bmp [bmp_type]"
    "\nwhere:"
    "\n 'input_tga' is a Type 1, 2 or 3 Targa format image,"
    "\n 'output_bmp' is the BMP file to be created."
    "\n 'bmp_type' is either 16 or 256 (default 256)."
    "\n   'bmp_type' sould be set to 16 if the image is to be used"
    "\n   as a Source File."
    "\n";

// The count is the number the text starts with: leading spaces and one sign are accepted and
// trailing text is ignored. Text with no leading number gives the default 256, and 99999999999
// gives 0. The function does not limit the range, so 8 and -16 come back as they are.
TEST(QuantixArguments, BmpTypeIsTheLeadingNumber) {
    struct Case {
        const char* text;
        int colors;
    };
    const Case cases[] = {{"16", 16},    {"256", 256},      {"abc", 256}, {"", 256},
                          {"8", 8},      {" 16x", 16},      {"+16", 16},  {"-16", -16},
                          {"+-16", 256}, {"99999999999", 0}};
    for (const Case& c : cases) EXPECT_EQ(converters::parse_bmp_type(c.text), c.colors) << c.text;
}

TEST(QuantixLines, SixteenColorsKeepTheTopFourBits) {
    // The second argument of convert_targa_line matches the Targa image type: 3 grey, 2 true
    // colour, 1 colour-mapped. In 16 colours two pixels share a byte with the left one in the high
    // four bits, so values 0x12 and 0x34 give 0x13.
    const converters::InputPalette grey = converters::grey_ramp_palette();
    Bytes line(256);
    for (size_t v = 0; v < line.size(); ++v) line[v] = uint8_t(v);
    Bytes row(128, 0xEE);
    converters::convert_targa_line(line, 3, grey, 16, row);
    for (size_t x = 0; x < line.size(); x += 2)
        ASSERT_EQ(row[x / 2], uint8_t((x >> 4) << 4 | ((x + 1) >> 4))) << x;

    // An odd last pixel leaves the low four bits 0; the padding is not touched.
    const uint8_t odd[] = {0x12, 0x34, 0xFF};
    // Three pixels fill only two bytes, and the row is four bytes long to show that bytes 2 and 3
    // stay 0.
    Bytes padded(4, 0);
    converters::convert_targa_line(odd, 3, grey, 16, padded);
    EXPECT_EQ(padded, (Bytes{0x13, 0xF0, 0, 0}));
}

TEST(QuantixLines, TrueColorCountsOnlyRedAndMappedColorsUseTheirRed) {
    // Two pixels of three bytes each, the first with red 0 and the second with red 0xA0. They
    // become 0 and 0xA0 in 256 colours, and 0x0A from their top four bits in 16.
    const uint8_t cyan[] = {255, 255, 0, 0, 0, 0xA0};  // blue, green, red
    Bytes row(2);
    converters::convert_targa_line(cyan, 2, converters::grey_ramp_palette(), 256, row);
    EXPECT_EQ(row, (Bytes{0, 0xA0}));
    converters::convert_targa_line(cyan, 2, converters::grey_ramp_palette(), 16, row);
    EXPECT_EQ(row[0], 0x0A);

    // A zeroed map with one entry placed at index 200, so pixel 0 reads the still-black entry 0.
    converters::InputPalette map{};
    const uint8_t entry[] = {0x11, 0x22, 0xC3};  // blue, green, red
    converters::place_map_entry(map, 200, entry);
    const uint8_t indices[] = {200, 0};
    converters::convert_targa_line(indices, 1, map, 256, row);
    // Mapped indices are kept in 256 colours. In 16 colours each pixel takes the top of its
    // entry's red: 0xC3 gives C and entry 0 gives 0, so the byte is 0xC0.
    EXPECT_EQ(row, (Bytes{200, 0}));
    converters::convert_targa_line(indices, 1, map, 16, row);
    EXPECT_EQ(row[0], 0xC0);
}

class Quantix : public ConverterTest {
protected:
    Quantix() : ConverterTest(QUANTIX_PROGRAM, "quantix", "in.tga", "out.bmp") {}
    // The palette entries (blue, green, red, reserved) of the written BMP.
    std::vector<engine::RGBQUAD> palette(const Bytes& bmp, size_t entries) const {
        // The palette starts at 54, after the 14-byte file header and the 40-byte info header,
        // with 4 bytes per entry.
        std::vector<engine::RGBQUAD> quads(entries);
        for (size_t i = 0; i < entries; ++i)
            EXPECT_TRUE(engine::decode_rgb_quad(std::span(bmp).subspan(54 + 4 * i), quads[i]));
        return quads;
    }
};

// A 3 x 2 grey image in 256 colours: 1078 = 14 + 40 + 256 * 4, and each 3-byte row padded to 4
// adds 8 bytes. bfSize counts the whole file.
TEST_F(Quantix, GreyImageTo256ColorsWithItsWholeTranscript) {
    const uint8_t pixels[] = {10, 20, 30, 40, 50, 60};
    const RunResult result = convert(targa_file(targa_header(3, 3, 2, 8), {}, {}, pixels));
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.out, kBanner + converting() + "Converting Line 0   \rConverting Line 1   \r" +
                              std::string(24, ' ') + "\n\nFinished!\n");
    const Bytes bmp = read_file(out());
    ASSERT_EQ(bmp.size(), 1078u + 8u);
    const engine::BITMAPFILEHEADER file_header = decode_bmp_file_header(bmp);
    // 0x4D42 is the two characters BM read little-endian.
    EXPECT_EQ(file_header.bfType, 0x4D42);
    EXPECT_EQ(file_header.bfSize, 1086u);
    EXPECT_EQ(file_header.bfOffBits, 1078u);
    const engine::BITMAPINFOHEADER info = decode_bmp_info_header(bmp);
    EXPECT_EQ(info.biSize, 40u);
    EXPECT_EQ(info.biWidth, 3);
    EXPECT_EQ(info.biHeight, 2);
    EXPECT_EQ(info.biPlanes, 1);
    EXPECT_EQ(info.biBitCount, 8);
    EXPECT_EQ(info.biCompression + info.biSizeImage + info.biClrUsed + info.biClrImportant, 0u);
    const std::vector<engine::RGBQUAD> ramp = palette(bmp, 256);
    for (size_t i = 0; i < 256; ++i) {
        ASSERT_EQ(ramp[i].rgbBlue, i);
        ASSERT_EQ(ramp[i].rgbGreen, i);
        ASSERT_EQ(ramp[i].rgbRed, i);
        ASSERT_EQ(ramp[i].rgbReserved, 0);
    }
    // Targa rows come bottom first by default, like BMP rows, so they keep their order, each with
    // one padding byte.
    EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()), (Bytes{10, 20, 30, 0, 40, 50, 60, 0}));
}

// In 16 colours the offset is 54 + 16 * 4 = 118. The values 0x1F, 0x20 and 0xFF keep top bits 1, 2
// and F, packed as 0x12 and 0xF0 and then padded to 4 bytes.
TEST_F(Quantix, GreyImageTo16ColorsUsesTheDepthPalette) {
    const uint8_t pixels[] = {0x1F, 0x20, 0xFF};
    const RunResult result = convert(targa_file(targa_header(3, 3, 1, 8), {}, {}, pixels), {"16"});
    EXPECT_EQ(result.exit_status, 0) << result.out;
    const Bytes bmp = read_file(out());
    ASSERT_EQ(bmp.size(), 118u + 4u);
    EXPECT_EQ(decode_bmp_file_header(bmp).bfOffBits, 118u);
    EXPECT_EQ(decode_bmp_info_header(bmp).biBitCount, 4);
    const std::vector<engine::RGBQUAD> colors = palette(bmp, 16);
    // A few entries of the depth palette written for 16 colours, checked channel by channel.
    EXPECT_EQ(colors[1].rgbRed, 128);
    EXPECT_EQ(colors[1].rgbBlue, 0);
    EXPECT_EQ(colors[7].rgbGreen, 128);  // 128 grey before 192 grey
    EXPECT_EQ(colors[8].rgbGreen, 192);
    EXPECT_EQ(colors[12].rgbBlue, 255);
    EXPECT_EQ(colors[12].rgbRed, 0);
    EXPECT_EQ(Bytes(bmp.begin() + 118, bmp.end()), (Bytes{0x12, 0xF0, 0, 0}));
}

// The three-byte image ID is skipped, then map entries 4 and 5 are placed at those indices, and
// every other entry stays black.
TEST_F(Quantix, ColorMapsArePlacedFromTheirFirstEntryIndex) {
    engine::TARGAFILEHEADER header = targa_header(1, 2, 1, 8);
    header.id_length = 3;
    header.color_map_type = 1;
    header.color_map_first_entry = 4;
    header.color_map_length = 2;
    header.color_map_entry_size = 24;
    const uint8_t map[] = {1, 2, 3, 4, 5, 6};  // entries 4 and 5, blue, green, red
    const uint8_t pixels[] = {5, 0};
    ASSERT_EQ(convert(targa_file(header, Bytes(3, 'i'), map, pixels)).exit_status, 0);
    Bytes bmp = read_file(out());
    const std::vector<engine::RGBQUAD> colors = palette(bmp, 256);
    EXPECT_EQ(colors[4].rgbBlue, 1);
    EXPECT_EQ(colors[4].rgbRed, 3);
    EXPECT_EQ(colors[5].rgbGreen, 5);
    for (size_t i : {0u, 3u, 6u, 255u})
        EXPECT_EQ(colors[i].rgbRed + colors[i].rgbGreen + colors[i].rgbBlue, 0) << i;
    // In 256 colours index 5 is written as it is, and the two pixels are padded to 4 bytes.
    EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()), (Bytes{5, 0, 0, 0}));

    // The same file in 16 colours, where each pixel becomes the top four bits of its entry's red.
    ASSERT_EQ(convert(targa_file(header, Bytes(3, 'i'), map, pixels), {"16"}).exit_status, 0);
    bmp = read_file(out());
    EXPECT_EQ(bmp[118], 0x00);  // red 6 of entry 5 and the black of entry 0
}

// A two-entry map starting at index 255. The second entry would be index 256 and is dropped. Entry
// 255 has red 0xF0, so pixel 255 gives F in the high four bits.
TEST_F(Quantix, MapEntriesPastTheLastPixelValueAreDropped) {
    engine::TARGAFILEHEADER header = targa_header(1, 1, 1, 8);
    header.color_map_type = 1;
    header.color_map_first_entry = 255;
    header.color_map_length = 2;
    header.color_map_entry_size = 24;
    const uint8_t map[] = {9, 9, 0xF0, 7, 7, 7};
    const uint8_t pixels[] = {255};
    ASSERT_EQ(convert(targa_file(header, {}, map, pixels), {"16"}).exit_status, 0);
    EXPECT_EQ(read_file(out()).at(118), 0xF0);
}

// A true-colour file that carries a colour map: the map's 3 × 15 bits are skipped, and the pixels
// become their red bytes 0x40 and 0x80, padded to 4.
TEST_F(Quantix, ColorMapOnATrueColorImageIsSkipped) {
    engine::TARGAFILEHEADER header = targa_header(2, 2, 1, 24);
    header.color_map_type = 1;
    header.color_map_length = 3;
    header.color_map_entry_size = 15;  // 45 bits: 6 bytes, rounded up
    const uint8_t pixels[] = {0, 0, 0x40, 0, 0, 0x80};
    ASSERT_EQ(convert(targa_file(header, {}, Bytes(6, 0xAA), pixels)).exit_status, 0);
    const Bytes bmp = read_file(out());
    EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()), (Bytes{0x40, 0x80, 0, 0}));
}

// Without the top-to-bottom bit a Targa is bottom first, like the BMP, so rows 1, 2, 3 keep their
// order, each padded to 4 bytes.
TEST_F(Quantix, TopDownTargaKeepsItsOrientation) {
    engine::TARGAFILEHEADER header = targa_header(3, 1, 3, 8);
    const uint8_t rows[] = {1, 2, 3};
    ASSERT_EQ(convert(targa_file(header, {}, {}, rows)).exit_status, 0);
    Bytes bmp = read_file(out());
    EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()), (Bytes{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0}));

    // With the bit set the rows are reversed, so the BMP, still bottom first with a positive
    // height, shows the same picture.
    header.image_descriptor = engine::kTargaTopToBottom;
    ASSERT_EQ(convert(targa_file(header, {}, {}, rows)).exit_status, 0);
    bmp = read_file(out());
    EXPECT_EQ(Bytes(bmp.begin() + 1078, bmp.end()), (Bytes{3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(decode_bmp_info_header(bmp).biHeight, 3);
}

// A width of 300 needs no row padding. The total 91078 does not fit in 16 bits, so bfSize and the
// file length are checked against the full count.
TEST_F(Quantix, LargeFilesHaveTheirFullSizeInTheHeader) {
    const Bytes pixels(size_t(300) * 300, 7);
    ASSERT_EQ(convert(targa_file(targa_header(3, 300, 300, 8), {}, {}, pixels)).exit_status, 0);
    const Bytes bmp = read_file(out());
    EXPECT_EQ(decode_bmp_file_header(bmp).bfSize, 300u * 300u + 1078u);
    EXPECT_EQ(bmp.size(), 300u * 300u + 1078u);
}

TEST_F(Quantix, CommandLineErrorsPrintTheUsage) {
    // Zero, one or four arguments are refused with the usage alone.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {"a"}, {"a", "b", "16", "x"}}) {
        const RunResult result = run_with(args);
        EXPECT_EQ(result.exit_status, 1);
        EXPECT_EQ(result.out, kBanner + kUsage);
    }
    // 8 parses as 8, which is refused with the usage, and no output file is created.
    RunResult result = convert(targa_file(targa_header(3, 1, 1, 8), {}, {}, Bytes{1}), {"8"});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.out, kBanner + "\n'bmp_type' parameter must be either 16 or 256\n" + kUsage);
    EXPECT_FALSE(std::filesystem::exists(out()));

    // abc has no leading number, so the default of 256 colours applies and the run succeeds.
    result = convert(targa_file(targa_header(3, 1, 1, 8), {}, {}, Bytes{1}), {"abc"});
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(decode_bmp_info_header(read_file(out())).biBitCount, 8);

    // A missing input is reported on stderr, and stdout still gets the usage.
    result = run_with({path("missing.tga"), out()});
    EXPECT_EQ(result.exit_status, 1);
    EXPECT_EQ(result.err, "\nCannot open input file '" + path("missing.tga").string() + "'\n");
    EXPECT_EQ(result.out, kBanner + kUsage);
}

TEST_F(Quantix, RefusesTargaFilesItCannotConvert) {
    // Both the map entry size and the pixel depth are wrong, so the map-entry message shows which
    // check comes first.
    engine::TARGAFILEHEADER wide_map = targa_header(1, 1, 1, 16);  // entry size checked first
    wide_map.color_map_entry_size = 16;
    struct Case {
        const char* what;
        engine::TARGAFILEHEADER header;
        std::string message;
        bool usage;
    };
    const Case cases[] = {
        {"run-length", targa_header(10, 1, 1, 24),
         "\nERROR: Expecting Type 1, 2 or 3 Targa file!\n", false},
        {"16-bit map", wide_map, "\nERROR: Expecting 24-bit wide color map entries!\n", true},
        {"16-bit true colour", targa_header(2, 1, 1, 16), "\nERROR: Expecting 24-bit pixel!\n",
         true},
        {"16-bit grey", targa_header(3, 1, 1, 16), "\nERROR: Expecting 8-bit pixel!\n", true},
    };
    // Every refusal exits 1 after the converting line. The unsupported type 10 prints no usage,
    // while the width refusals do.
    for (const Case& c : cases) {
        const RunResult result = convert(targa_file(c.header, {}, {}, Bytes(4, 0)));
        EXPECT_EQ(result.exit_status, 1) << c.what;
        EXPECT_EQ(result.out, kBanner + converting() + c.message + (c.usage ? kUsage : ""))
            << c.what;
    }
}

TEST_F(Quantix, TruncatedInputsStopWithTheFileName) {
    engine::TARGAFILEHEADER header = targa_header(1, 2, 2, 8);
    header.color_map_type = 1;
    header.color_map_length = 2;
    header.color_map_entry_size = 24;
    const Bytes whole = targa_file(header, {}, Bytes(6, 1), Bytes{0, 1, 1, 0});
    const Cut cuts[] = {
        {5, "the TARGAFILEHEADER"}, {22, "the color map"}, {25, "line 0"}, {27, "line 1"}};
    expect_cuts_reported(whole, cuts);
}

}  // namespace
}  // namespace converters_test
