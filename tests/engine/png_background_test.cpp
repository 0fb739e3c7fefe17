// Dual-Image backgrounds from PNG and JPEG pictures, each compared with the old-format background
// of the same values: a picture acts as the top-to-bottom Targa background of Type 1 (palette),
// 3 (grey) or 2 (colour), so every destination is byte for byte that background's.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/job.h"
#include "png_test_support.h"

namespace engine {
namespace {

using namespace engine_test;

constexpr uint32_t kWidth = 23, kHeight = 5;

// Sample values run up to the depth's maximum, or to the last palette entry for palette pictures
// so every index has an entry; palettes are capped at 40, so a 1-bit palette has 2 entries and an
// 8-bit one 40.
PngFixture background_png(uint8_t color_type, uint8_t bit_depth) {
    PngFixture png;
    png.width = kWidth;
    png.height = kHeight;
    png.color_type = color_type;
    png.bit_depth = bit_depth;
    const uint32_t entries = std::min(1u << bit_depth, 40u);
    const uint32_t max = color_type == 3 ? entries - 1 : (1u << bit_depth) - 1;
    const int channels = png_channels(color_type);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c)
                png.samples.push_back(uint16_t(sample_pattern(x, y, uint32_t(c), max)));
    if (color_type == 3)
        for (uint32_t i = 0; i < entries; ++i)
            png.palette.push_back({uint8_t(i * 6), uint8_t(250 - i), uint8_t(i * i)});
    return png;
}

// 16-bit values round by (s + 128) / 257, so 65535 gives 255; smaller depths scale by 255 over the
// depth's maximum, so a 2-bit 1 gives 85 and a 4-bit 7 gives 119.
uint8_t eight_bits(uint32_t sample, int bits) {
    return uint8_t(bits == 16 ? (sample + 128) / 257 : sample * 255 / ((1u << bits) - 1));
}

// The Targa background of Type 1, 2 or 3, top to bottom, with the PNG's values; alpha left out.
Bytes equivalent_targa(const PngFixture& png) {
    // Grey covers grey with alpha (type 4) too; every type but 0, 3 and 4 is taken as colour.
    const bool palette = png.color_type == 3, grey = png.color_type == 0 || png.color_type == 4;
    const uint8_t type = palette ? kTargaColorMapped : grey ? kTargaGreyscale : kTargaTrueColor;
    TargaFixture targa{
        targa_header(type, uint16_t(png.width), uint16_t(png.height), grey || palette ? 8 : 24),
        {},
        {},
        {}};
    targa.header.image_descriptor = kTargaTopToBottom;
    if (palette) {
        targa.header.color_map_type = 1;
        targa.header.color_map_length = uint16_t(png.palette.size());
        targa.header.color_map_entry_size = 24;
        // Entries are written blue, green, red; palette_alpha is not used, so transparent entries
        // are expected to act as the opaque palette.
        for (const RgbColor& c : png.palette)
            targa.color_map.insert(targa.color_map.end(), {c[2], c[1], c[0]});
    }
    const std::size_t channels = std::size_t(png_channels(png.color_type));
    for (std::size_t p = 0; p < std::size_t(png.width) * png.height; ++p) {
        const uint16_t* s = png.samples.data() + p * channels;
        // Only the first one or three channels of a pixel are read, which leaves alpha out;
        // palette indices pass through unchanged.
        if (palette)
            targa.pixels.push_back(uint8_t(s[0]));
        else if (grey)
            targa.pixels.push_back(eight_bits(s[0], png.bit_depth));
        else
            for (const int c : {2, 1, 0}) targa.pixels.push_back(eight_bits(s[c], png.bit_depth));
    }
    return make_targa(targa);
}

// The same grey or colour values as a top-to-bottom Targa.
Bytes equivalent_targa(uint32_t width, uint32_t height, int channels,
                       const std::vector<uint8_t>& samples) {
    PngFixture png;
    png.width = width;
    png.height = height;
    png.color_type = channels == 1 ? 0 : 2;
    png.samples.assign(samples.begin(), samples.end());
    return equivalent_targa(png);
}

// A background picture and the Targa expected to give the same destination.
struct BackgroundCase {
    std::string name;
    Bytes picture, equivalent;
};

// Covers every bit depth PNG allows for each colour type, palette transparency, interlacing at a
// low and a high depth, and JPEG in grey and colour.
std::vector<BackgroundCase> background_cases() {
    std::vector<BackgroundCase> cases;
    auto add = [&](const std::string& name, const PngFixture& png) {
        cases.push_back({name, make_png(png), equivalent_targa(png)});
    };
    for (const uint8_t bits : {1, 2, 4, 8, 16})
        add("grey " + std::to_string(bits), background_png(0, bits));
    for (const uint8_t bits : {1, 2, 4, 8})
        add("palette " + std::to_string(bits), background_png(3, bits));
    add("grey + alpha 8", background_png(4, 8));
    add("grey + alpha 16", background_png(4, 16));
    add("RGB 8", background_png(2, 8));
    add("RGB 16", background_png(2, 16));
    add("RGBA 8", background_png(6, 8));
    add("RGBA 16", background_png(6, 16));
    PngFixture transparent = background_png(3, 8);
    // Alpha for the first three palette entries only.
    transparent.palette_alpha = {0, 128, 0};
    add("palette with transparent entries", transparent);
    PngFixture interlaced = background_png(3, 4);
    interlaced.interlaced = true;
    add("interlaced palette 4", interlaced);
    interlaced = background_png(6, 16);
    interlaced.interlaced = true;
    add("interlaced RGBA 16", interlaced);
    for (const int channels : {1, 3}) {
        std::vector<uint8_t> samples, decoded;
        for (uint32_t i = 0; i < kWidth * kHeight * uint32_t(channels); ++i)
            samples.push_back(uint8_t(i * 37 % 256));
        // The Targa is built from decoded, the values make_jpeg gives back, since JPEG does not
        // keep the samples put in exactly.
        const Bytes jpeg = make_jpeg(kWidth, kHeight, channels, samples, decoded);
        cases.push_back({channels == 1 ? "JPEG grey" : "JPEG colour", jpeg,
                         equivalent_targa(kWidth, kHeight, channels, decoded)});
    }
    return cases;
}

// A bottom-to-top grey Targa: a raised block on a far plane.
std::string depth_source() {
    // Rows 3..8 and columns 25..49 are 255, everything else 0.
    TargaFixture f{targa_header(kTargaGreyscale, 70, 12, 8), {}, {}, {}};
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 70; ++x)
            f.pixels.push_back(x >= 25 && x < 50 && y >= 3 && y < 9 ? 255 : 0);
    return write_file("depth.tga", make_targa(f));
}

TEST(PngBackground, EveryPictureKindActsAsTheTargaBackgroundOfTheSameValues) {
    const std::string source = depth_source();
    for (const BackgroundCase& c : background_cases()) {
        SCOPED_TRACE(c.name);
        // The name carries no PNG or JPEG extension; both runs share the depth source and
        // settings, so only the background file differs.
        const std::string picture = write_file("background.img", c.picture);
        const std::string equivalent = write_file("background.tga", c.equivalent);
        // Oversample 1 with hidden surfaces off, and oversample 3 with them on.
        for (const auto& [oversample, hidden_surfaces] : {std::pair{1, 0}, {3, 1}}) {
            Settings settings;
            settings.output_style = kDualImage;
            settings.oversample = int16_t(oversample);
            settings.hidden_surfaces = int16_t(hidden_surfaces);
            for (const char* extension : {".tga", ".png"}) {
                const std::string from_picture =
                    scratch_path(std::string("from_picture") + extension);
                const std::string from_targa = scratch_path(std::string("from_targa") + extension);
                const JobRun picture_run = run_job_to(settings, source, from_picture, picture);
                const JobRun targa_run = run_job_to(settings, source, from_targa, equivalent);
                // Result 1 means the job finished; the message is printed only when the check
                // fails.
                ASSERT_EQ(targa_run.result, 1) << targa_run.host.only_message();
                ASSERT_EQ(picture_run.result, 1) << picture_run.host.only_message();
                EXPECT_TRUE(read_file(from_picture) == read_file(from_targa))
                    << extension << " oversample " << oversample;
            }
        }
    }
}

// A palette or grey picture keeps a palette or grey destination, a colour one gives true colour.
TEST(PngBackground, DestinationKeepsThePicturesKind) {
    // Byte 2 of a Targa header is its image type.
    const std::string source = depth_source();
    const struct {
        uint8_t color_type, bit_depth, targa_type;
        PngColor png_color;
    } cases[] = {{3, 4, kTargaColorMapped, PngColor::Palette},
                 {0, 16, kTargaGreyscale, PngColor::Grey},
                 {4, 8, kTargaGreyscale, PngColor::Grey},
                 {6, 8, kTargaTrueColor, PngColor::Rgb}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.color_type));
        const std::string background =
            write_file("background.png", make_png(background_png(c.color_type, c.bit_depth)));
        Settings settings;
        settings.output_style = kDualImage;
        ASSERT_EQ(run_job_to(settings, source, scratch_path("kind.tga"), background).result, 1);
        EXPECT_EQ(read_file(scratch_path("kind.tga"))[2], c.targa_type);
        ASSERT_EQ(run_job_to(settings, source, scratch_path("kind.png"), background).result, 1);
        const Bytes png = read_file(scratch_path("kind.png"));
        // Byte 25 of a PNG is IHDR's colour type: 8 signature bytes, 4 of length, 4 of name, 4 of
        // width, 4 of height and 1 of bit depth come before it.
        EXPECT_EQ(png[25], c.png_color == PngColor::Palette ? 3
                           : c.png_color == PngColor::Grey  ? 0
                                                            : 2);
    }
}

TEST(PngBackground, RefusalsNameTheProblemAndWriteNothing) {
    const std::string source = depth_source();
    const Bytes good = make_png(background_png(2, 8));
    Bytes bad_crc = good;
    // IHDR's 13 data bytes run from 16 to 28, so its CRC starts at 29.
    bad_crc[29] ^= 0xFF;  // the header's checksum
    std::vector<uint8_t> samples(40 * 30 * 3, 90), decoded;
    const Bytes jpeg = make_jpeg(40, 30, 3, samples, decoded);
    PngFixture narrow = background_png(0, 8), wide = background_png(0, 8);
    narrow.width = 9;
    wide.width = 3001;
    // 9 and 3001 sit just outside the allowed widths; samples are refilled for one grey channel at
    // the new width so each PNG is otherwise whole.
    for (PngFixture* f : {&narrow, &wide}) f->samples.assign(std::size_t(f->width) * f->height, 7);
    const struct {
        const char* name;
        Bytes file;
        std::string message;
    } cases[] = {
        {"cut in the header", Bytes(good.begin(), good.begin() + 20),
         "Unable to read PNG background: "},
        {"cut in the data", Bytes(good.begin(), good.end() - 20),
         "Unable to read PNG background: "},
        {"bad checksum", bad_crc, "Unable to read PNG background: "},
        {"JPEG cut short", Bytes(jpeg.begin(), jpeg.begin() + std::ptrdiff_t(jpeg.size() / 2)),
         "Unable to read JPEG background: "},
        {"9 pixels wide", make_png(narrow), "Background width must be between 10 and 3000"},
        {"3001 pixels wide", make_png(wide), "Background width must be between 10 and 3000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.output_style = kDualImage;
        const std::string destination = scratch_path("refused.tga");
        // Every case, the JPEG too, is written as bad.png, yet the JPEG case expects the JPEG
        // message, so the kind is taken from the bytes.
        const JobRun run = run_job_to(settings, source, destination, write_file("bad.png", c.file));
        EXPECT_EQ(run.result, 0);
        // Exactly two messages: the one naming the problem, then the general one.
        ASSERT_EQ(run.host.messages.size(), 2u);
        EXPECT_TRUE(run.host.messages[0].text.starts_with(c.message)) << run.host.messages[0].text;
        EXPECT_EQ(run.host.messages[0].caption, "Background File Error");
        EXPECT_EQ(run.host.messages[1].text, "Error trying to read Background File");
        // A refused background leaves no destination file behind.
        EXPECT_FALSE(std::filesystem::exists(destination));
    }
    // A picture background acts as a Targa file: a BMP destination is refused before it is made.
    Settings settings;
    settings.output_style = kDualImage;
    const JobRun bmp =
        run_job_to(settings, source, scratch_path("refused.bmp"), write_file("good.png", good));
    EXPECT_EQ(bmp.result, 0);
    EXPECT_EQ(bmp.host.messages[0].text, "Destination file must be same type as Background.");
    EXPECT_FALSE(std::filesystem::exists(scratch_path("refused.bmp")));
}

}  // namespace
}  // namespace engine
