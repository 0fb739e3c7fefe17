// Pictures that would make a reader hold more than the memory budget are refused when their
// header is read, before anything is decoded, with a message that says so; the largest grey
// pictures still fit.
#include <gtest/gtest.h>

#include <cstdio>

#include <zlib.h>
// After <cstdio>, which the JPEG library needs first.
#include <jpeglib.h>

#include <string>

#include "engine/background_reader.h"
#include "engine/picture.h"
#include "png_test_support.h"

namespace engine {
namespace {

using namespace engine_test;

constexpr std::string_view kRefusal = "more than 1 GB of memory";

// A progressive JPEG declaring `width` x `height`: a small picture whose frame header is made to
// say so. Readers decode nothing before they refuse it.
Bytes progressive_jpeg(int channels, uint16_t width, uint16_t height) {
    jpeg_compress_struct out{};
    jpeg_error_mgr errors{};
    out.err = jpeg_std_error(&errors);
    jpeg_create_compress(&out);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&out, &buffer, &size);
    out.image_width = out.image_height = 16;
    out.input_components = channels;
    out.in_color_space = channels == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&out);  // colour: 4:2:0
    jpeg_simple_progression(&out);
    jpeg_start_compress(&out, TRUE);
    std::vector<uint8_t> row(16 * std::size_t(channels), 90);
    JSAMPROW rows[1] = {row.data()};
    while (out.next_scanline < 16) jpeg_write_scanlines(&out, rows, 1);
    jpeg_finish_compress(&out);
    jpeg_destroy_compress(&out);
    Bytes jpeg(buffer, buffer + size);
    free(buffer);
    for (std::size_t at = 2; at + 9 < jpeg.size(); ++at) {
        if (jpeg[at] != 0xFF || jpeg[at + 1] != 0xC2) continue;
        jpeg[at + 5] = uint8_t(height >> 8), jpeg[at + 6] = uint8_t(height);
        jpeg[at + 7] = uint8_t(width >> 8), jpeg[at + 8] = uint8_t(width);
        return jpeg;
    }
    ADD_FAILURE() << "no frame header";
    return jpeg;
}

// An interlaced PNG header (IHDR, then the end) of the given size and format.
Bytes interlaced_png_header(uint32_t width, uint32_t height, uint8_t color_type, uint8_t bits) {
    PngFixture fixture;
    fixture.width = fixture.height = 1;
    fixture.color_type = color_type;
    fixture.bit_depth = bits;
    fixture.interlaced = true;
    fixture.samples.assign(std::size_t(png_channels(color_type)), 1);
    Bytes png = make_png(fixture);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = uint8_t(width >> (24 - 8 * i));
        png[20 + i] = uint8_t(height >> (24 - 8 * i));
    }
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = uint8_t(crc >> (24 - 8 * i));
    return png;
}

TEST(MemoryBounds, RefusesSourcesThatWouldHoldTooMuch) {
    const struct {
        const char* name;
        Bytes file;
        bool refused;
    } cases[] = {
        {"progressive colour JPEG, 8191 x 32767 (805 MB of coefficients)",
         progressive_jpeg(3, 8191, 32767), true},
        {"progressive grey JPEG, 8191 x 32767 (512 MiB)", progressive_jpeg(1, 8191, 32767), false},
        {"progressive colour JPEG, 8191 x 16000", progressive_jpeg(3, 8191, 16000), false},
        {"interlaced 16-bit RGBA PNG, 8191 x 32767 (2 GB whole)",
         interlaced_png_header(8191, 32767, 6, 16), true},
        {"interlaced 8-bit RGBA PNG, 8191 x 32767 (1 GB whole)",
         interlaced_png_header(8191, 32767, 6, 8), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenedSource opened;
        const bool read = opened.header(write_file("big", c.file));
        const std::string message =
            opened.host.messages.empty() ? "" : opened.host.messages.front().text;
        if (c.refused) {
            EXPECT_FALSE(read);
            EXPECT_NE(message.find(kRefusal), std::string::npos) << message;
        } else {
            EXPECT_EQ(message.find(kRefusal), std::string::npos) << message;
        }
    }
}

TEST(MemoryBounds, RefusesBackgroundsAndWholePicturesThatWouldHoldTooMuch) {
    for (const auto& [name, file] :
         {std::pair{"progressive colour JPEG", progressive_jpeg(3, 3000, 20000)},
          std::pair{"interlaced 16-bit RGB PNG", interlaced_png_header(3000, 20000, 2, 16)}}) {
        SCOPED_TRACE(name);
        RecordingHost host;
        FileHandle handle;
        BackgroundImage background;
        std::vector<uint8_t> image_line(kImageLineBytes);
        ASSERT_TRUE(open_background(host, handle, write_file("background", file)));
        EXPECT_FALSE(read_background_header(host, handle, image_line, background));
        ASSERT_FALSE(host.messages.empty());
        EXPECT_NE(host.messages.front().text.find(kRefusal), std::string::npos)
            << host.messages.front().text;
    }
    // A whole picture of 16-bit samples: 8191 x 32767 colour would take 1.6 GB.
    Picture picture;
    std::string problem;
    EXPECT_FALSE(
        read_picture(write_file("whole", progressive_jpeg(3, 8191, 20000)), picture, problem));
    EXPECT_NE(problem.find(kRefusal), std::string::npos) << problem;
}

}  // namespace
}  // namespace engine
