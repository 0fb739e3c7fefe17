// The converters with each other and with the stereogram generator.
#include <cmath>
#include <string>

#include "test_support.h"

namespace converters_test {
namespace {

// Runs the converters, and the batch program when it is built, on files in a scratch directory and
// compares what they write.
class RoundTrip : public ScratchTest {
protected:
    // Runs `program` on files of the scratch directory; its exit status.
    int status_of(const char* program, const std::string& input, const std::string& output,
                  const std::vector<std::string>& extra = {}) {
        // Input and output are resolved to scratch paths, and extra arguments such as the BMP type
        // follow them. argv0 is the program path itself.
        std::vector<std::string> args = {path(input), path(output)};
        args.insert(args.end(), extra.begin(), extra.end());
        return run(program, program, args).exit_status;
    }
};

// A grey Targa through quantix at 16 colours and back through pixport gives level 16 times the top
// four bits, so grey 0x9C becomes 0x90 = 144.
TEST_F(RoundTrip, QuantixSixteenThenPixportGivesTheTopFourBits) {
    // Odd width (a half-used last byte), and wider than a 16384-byte line.
    constexpr uint16_t kWidth = 20001, kHeight = 3;
    const engine::TARGAFILEHEADER header =
        targa_header(engine::kTargaGreyscale, kWidth, kHeight, 8);
    Bytes grey(size_t(kWidth) * kHeight);
    // i * 7 spreads the values over the whole byte range, and adding 31 per row shifts each row.
    // The uint8_t cast keeps only the low byte.
    for (size_t i = 0; i < grey.size(); ++i) grey[i] = uint8_t(i * 7 + i / kWidth * 31);
    write_file(path("depth.tga"), targa_file(header, {}, {}, grey));

    ASSERT_EQ(status_of(QUANTIX_PROGRAM, "depth.tga", "depth.bmp", {"16"}), 0);
    ASSERT_EQ(status_of(PIXPORT_PROGRAM, "depth.bmp", "levels.tga"), 0);

    const Bytes levels = read_file(path("levels.tga"));
    // The Targa has no row padding: 18 header bytes, a 768-byte map and one byte per pixel.
    ASSERT_EQ(levels.size(), 18u + 768u + grey.size());
    for (size_t i = 0; i < grey.size(); ++i)
        ASSERT_EQ(levels[18 + 768 + i], 16 * (grey[i] >> 4)) << i;
}

#ifdef TERVIX_BATCH_PROGRAM

using Colors = std::vector<uint32_t>;  // 0xRRGGBB per pixel, rows in file order

// Packs a colour as 0xRRGGBB so that colours from both formats compare as one number.
uint32_t rgb(uint8_t red, uint8_t green, uint8_t blue) {
    return uint32_t(red) << 16 | green << 8 | blue;
}

// The pixel colours of a BMP of 1, 4 or 8 bits per pixel.
Colors bmp_colors(const Bytes& bmp) {
    // The palette is read from offset 54, so only a 40-byte info header fits. A biClrUsed of 0
    // means the full 1 << bits entries.
    const engine::BITMAPFILEHEADER file_header = decode_bmp_file_header(bmp);
    const engine::BITMAPINFOHEADER info = decode_bmp_info_header(bmp);
    const uint32_t bits = info.biBitCount;
    const uint32_t entries = info.biClrUsed != 0 ? info.biClrUsed : 1u << bits;
    Colors palette(entries);
    for (size_t i = 0; i < entries; ++i) {
        engine::RGBQUAD quad;
        EXPECT_TRUE(engine::decode_rgb_quad(std::span(bmp).subspan(54 + 4 * i), quad));
        palette[i] = rgb(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
    }
    const size_t row_bytes = engine::bmp_row_bytes(uint32_t(info.biWidth), bits);
    Colors colors;
    // Rows are read in file order whatever the sign of the height, and palette.at throws on an
    // index past the palette.
    for (size_t y = 0; y < size_t(std::abs(info.biHeight)); ++y) {
        const uint8_t* row = &bmp.at(file_header.bfOffBits + y * row_bytes);
        for (size_t x = 0; x < size_t(info.biWidth); ++x) {
            // Pixels are packed from the high bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0;
            // at 1 bit, x = 3 shifts by 4. The mask then keeps `bits` bits.
            const size_t bit = x * bits;
            const uint32_t index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
            colors.push_back(palette.at(index));
        }
    }
    return colors;
}

// The pixel colours of a Type 1 Targa with a 24-bit colour map and 8-bit pixels.
Colors targa_colors(const Bytes& targa) {
    // Map entries start after the 18-byte header and the image ID, each stored as blue, green,
    // red. The pixels follow the map at one index byte each.
    const engine::TARGAFILEHEADER header = decode_targa(targa);
    EXPECT_EQ(header.image_type, 1);
    EXPECT_EQ(header.color_map_entry_size, 24);
    EXPECT_EQ(header.pixel_depth, 8);
    const size_t map_start = 18 + header.id_length;
    const size_t pixels_start = map_start + 3 * size_t(header.color_map_length);
    Colors colors;
    for (size_t at = pixels_start; at < pixels_start + size_t(header.width) * header.height; ++at) {
        const size_t entry = map_start + 3 * size_t(targa.at(at));
        colors.push_back(rgb(targa.at(entry + 2), targa.at(entry + 1), targa.at(entry)));
    }
    return colors;
}

// The drawing ramps its depth colour as x * 16 / 203, from 0 at x = 0 to 15 at x = 202, with a
// level-15 square. Pixport turns it into a Targa, the batch program renders both files, and the
// two renders must give the same pixel colours.
TEST_F(RoundTrip, DepthDrawingAndItsPixportTargaGiveTheSameStereogram) {
    // A 16-colour drawing in the depth colours: a ramp with a raised square.
    constexpr int kWidth = 203, kHeight = 61;
    const size_t row_bytes = engine::bmp_row_bytes(kWidth, 4);
    Bytes rows(row_bytes * kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const bool raised = x > 60 && x < 140 && y > 15 && y < 45;
            const uint8_t index = raised ? 15 : uint8_t(x * 16 / kWidth);
            // Even x takes the high four bits of the byte and odd x the low four.
            rows[size_t(y) * row_bytes + size_t(x) / 2] |= uint8_t(x % 2 == 0 ? index << 4 : index);
        }
    }
    engine::BITMAPFILEHEADER file_header;
    file_header.bfOffBits = 54 + 64;
    file_header.bfSize = uint32_t(file_header.bfOffBits + rows.size());
    engine::BITMAPINFOHEADER info;
    info.biWidth = kWidth;
    info.biHeight = kHeight;
    info.biBitCount = 4;
    write_file(path("drawing.bmp"), bmp_file(file_header, info, kDepthPalette, rows));

    ASSERT_EQ(status_of(PIXPORT_PROGRAM, "drawing.bmp", "drawing.tga"), 0);
    ASSERT_EQ(status_of(TERVIX_BATCH_PROGRAM, "drawing.bmp", "from-bmp.bmp"), 0);
    ASSERT_EQ(status_of(TERVIX_BATCH_PROGRAM, "drawing.tga", "from-tga.tga"), 0);

    const Colors from_bmp = bmp_colors(read_file(path("from-bmp.bmp")));
    const Colors from_tga = targa_colors(read_file(path("from-tga.tga")));
    ASSERT_EQ(from_bmp.size(), size_t(kWidth) * kHeight);
    EXPECT_EQ(from_bmp, from_tga);
    // Both black and white appear, so the two equal results are not blank images.
    EXPECT_NE(std::count(from_bmp.begin(), from_bmp.end(), 0u), 0);  // black and white dots both
    EXPECT_NE(std::count(from_bmp.begin(), from_bmp.end(), 0xFFFFFFu), 0);
}

#endif  // TERVIX_BATCH_PROGRAM

}  // namespace
}  // namespace converters_test
