// PNG and JPEG sources and PNG destinations, each compared with the old formats run on the same
// values: a PNG source must make exactly the file of the top-to-bottom Targa source holding the
// same values, and a PNG destination must show exactly the picture of the destination of the
// source's own kind.
#include <gtest/gtest.h>
#include <zlib.h>

#include "engine/job.h"
#include "engine/picture.h"
#include "png_test_support.h"

namespace engine {
namespace {

using namespace engine_test;

// Sizes shared by png_of and the BMP source of the last Dual-Image test, so PNG, Targa and BMP
// sources there cover the same 37 by 9 pixels.
constexpr uint32_t kWidth = 37, kHeight = 9;

// The Targa source of Type 3 or 2, top to bottom, with the 8-bit depths of a PNG's pixels. A
// transparent pixel is the far plane even when the depth is inverted: it is written as the
// value that inverts to far.
Bytes equivalent_targa(const PngFixture& png, bool inverted = false) {
    // Palette, RGB and RGBA PNGs become a 24-bit true-colour Targa, and grey and grey+alpha become
    // an 8-bit greyscale one. Alpha only decides transparency and is never written.
    const bool colour = png.color_type == 2 || png.color_type == 3 || png.color_type == 6;
    TargaFixture targa{targa_header(colour ? kTargaTrueColor : kTargaGreyscale, uint16_t(png.width),
                                    uint16_t(png.height), colour ? 24 : 8),
                       {},
                       {},
                       {}};
    // Overrides the descriptor from targa_header so the Targa rows keep the PNG's top-first order.
    targa.header.image_descriptor = kTargaTopToBottom;
    const int channels = png_channels(png.color_type);
    const uint32_t max = (1u << png.bit_depth) - 1;
    // Rounds v * 255 / max to the nearest integer, with halves going up. For 4 bits (max 15), v =
    // 7 gives (3570 + 15) / 30 = 119. For 16 bits, 128 gives 130815 / 131070 = 0 and 129 gives
    // 131325 / 131070 = 1, which are the two sides that rounding_png aims at.
    auto level = [&](uint16_t v) { return uint8_t((uint32_t(v) * 255 * 2 + max) / (2 * max)); };
    for (std::size_t p = 0; p < std::size_t(png.width) * png.height; ++p) {
        // Samples are interleaved, `channels` per pixel, in row-major order. The pointer steps a
        // whole pixel at a time.
        const uint16_t* s = png.samples.data() + p * std::size_t(channels);
        std::array<uint8_t, 3> rgb{};
        bool transparent = false;
        if (png.color_type == 3) {
            // A palette sample is an index and is used unscaled. png_of keeps indices at or below
            // 11 and gives the palette 12 entries, so the lookup stays in range.
            rgb = png.palette[s[0]];
            // Indices past the end of palette_alpha count as opaque, so a short alpha list marks
            // only its own entries.
            transparent = s[0] < png.palette_alpha.size() && png.palette_alpha[s[0]] == 0;
        } else if (colour) {
            rgb = {level(s[0]), level(s[1]), level(s[2])};
            transparent = png.color_type == 6 && s[3] == 0;
        } else {
            rgb[0] = level(s[0]);
            // The transparent grey is compared with the raw sample before scaling. A grey+alpha
            // pixel is transparent only when its alpha is 0.
            transparent = (png.color_type == 4 && s[1] == 0) || png.transparent_grey == s[0];
        }
        // All three entries are filled, so the greyscale branch below, which reads only rgb[0],
        // gets the same far value.
        if (transparent) rgb.fill(inverted ? 255 : 0);
        // Targa true-colour pixels are stored blue, green, red, hence the reversed order.
        if (colour)
            targa.pixels.insert(targa.pixels.end(), {rgb[2], rgb[1], rgb[0]});
        else
            targa.pixels.push_back(rgb[0]);
    }
    return make_targa(targa);
}

// Builds a kWidth by kHeight fixture whose samples come from sample_pattern, one per channel per
// pixel in row-major order.
PngFixture png_of(uint8_t color_type, uint8_t bit_depth) {
    PngFixture png;
    png.width = kWidth;
    png.height = kHeight;
    png.color_type = color_type;
    png.bit_depth = bit_depth;
    const int channels = png_channels(color_type);
    // Palette images cap their samples at 11 whatever the bit depth, so 4-bit and 8-bit palettes
    // both index the 12 entries added below.
    const uint32_t max = color_type == 3 ? 11 : (1u << bit_depth) - 1;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x)
            for (int c = 0; c < channels; ++c)
                png.samples.push_back(uint16_t(sample_pattern(x, y, uint32_t(c), max)));
    if (color_type == 3)
        for (int i = 0; i < 12; ++i)
            png.palette.push_back({uint8_t(i * 20), uint8_t(250 - i * 7), uint8_t(i * i)});
    return png;
}

// Makes 16-bit samples that sit on both sides of each rounding step of v / 257.
PngFixture rounding_png() {
    // Only the size and format of png_of(0, 16) are kept; every sample is overwritten below.
    PngFixture png = png_of(0, 16);
    for (std::size_t i = 0; i < png.samples.size(); ++i)
        png.samples[i] = uint16_t(257 * (i % 255) + (i % 2 ? 128 : 129));
    return png;
}

// Aggregate-initialised by position in png_cases, so the field order matters. Cases that give only
// a name and a fixture use black-and-white, the red channel and no inversion.
struct PngCase {
    const char* name;
    PngFixture png;
    int16_t style = kBlackWhite;
    int16_t channel = kChannelRed;
    bool invert = false;
};

std::vector<PngCase> png_cases() {
    std::vector<PngCase> cases;
    // One plain grey case for each bit depth a grey PNG may have.
    for (const uint8_t bits : {1, 2, 4, 8, 16}) cases.push_back({"grey", png_of(0, bits)});
    cases.push_back({"grey 16 rounding", rounding_png()});
    cases.push_back({"grey 8 with a transparent grey", png_of(0, 8)});
    cases.back().png.transparent_grey = 3;
    cases.push_back({"grey + alpha 8", png_of(4, 8)});
    cases.push_back({"grey + alpha 16", png_of(4, 16), kRandomColor});
    cases.push_back({"RGB 8 green", png_of(2, 8), kBlackWhite, kChannelGreen});
    cases.push_back({"RGB 16 blue", png_of(2, 16), kRandomColor, kChannelBlue});
    cases.push_back({"RGBA 8", png_of(6, 8), kBlackWhite, kChannelBlue});
    cases.push_back({"RGBA 16", png_of(6, 16), kRandomColor, kChannelGreen});
    cases.push_back(
        {"palette with transparent entries", png_of(3, 8), kRandomColor, kChannelGreen});
    // Entries 1 and 3 are fully transparent and 0 and 2 opaque. Entries 4 to 11 have no alpha and
    // so count as opaque.
    cases.back().png.palette_alpha = {255, 0, 255, 0};
    cases.push_back({"palette 4-bit", png_of(3, 4), kBlackWhite, kChannelBlue});
    cases.push_back({"interlaced grey 8", png_of(0, 8), kRandomColor});
    // equivalent_targa ignores the interlaced flag, so the decoded rows must match those of the
    // non-interlaced values.
    cases.back().png.interlaced = true;
    cases.push_back({"interlaced RGBA 16", png_of(6, 16), kBlackWhite, kChannelGreen});
    cases.back().png.interlaced = true;
    // The invert flag also reaches equivalent_targa through the run below, so transparent pixels
    // there become 255.
    cases.push_back({"inverted grey 16", png_of(0, 16), kBlackWhite, kChannelRed, true});
    cases.push_back({"inverted RGBA 8", png_of(6, 8), kRandomColor, kChannelRed, true});
    return cases;
}

// Both files are decoded to pixels, so destinations of different formats or row orders can be
// compared.
void expect_same_picture(const std::string& expected_path, const std::string& actual_path) {
    const Picture expected = picture_of(expected_path), actual = picture_of(actual_path);
    // The shape is checked with ASSERT so that a mismatch returns from this helper before the
    // sample vectors are compared. The calling test goes on with its next case.
    ASSERT_EQ(actual.width, expected.width);
    ASSERT_EQ(actual.height, expected.height);
    ASSERT_EQ(actual.channels, expected.channels);
    EXPECT_EQ(actual.samples, expected.samples);
}

// Each case makes three runs. The Targa source goes to a Targa, the PNG source goes to a Targa
// that must match byte for byte, and the PNG source goes to a PNG destination that must show the
// same picture.
TEST(PngJob, EveryPngKindActsAsTheTargaOfTheSameValues) {
    for (const PngCase& c : png_cases()) {
        SCOPED_TRACE(c.name);
        Settings settings;
        settings.output_style = c.style;
        settings.depth_channel = c.channel;
        settings.invert_depth = c.invert;
        settings.pattern_width = 12;
        settings.filter = 1;  // a Targa source's option: a PNG source must follow it too
        const std::string png = write_file("source.png", make_png(c.png));
        const std::string targa = write_file("source.tga", equivalent_targa(c.png, c.invert));
        const std::string from_targa = scratch_path("from_targa.tga");
        const std::string from_png = scratch_path("from_png.tga");
        const std::string png_out = scratch_path("out.PNG");
        const JobRun old_run = run_job_to(settings, targa, from_targa);
        // A result of 1 is the success every run here must reach. On failure the host's message is
        // printed.
        ASSERT_EQ(old_run.result, 1) << old_run.host.only_message();
        const JobRun targa_run = run_job_to(settings, png, from_png);
        ASSERT_EQ(targa_run.result, 1) << targa_run.host.only_message();
        // Compared as raw bytes, so header, row order and every pixel must agree.
        EXPECT_EQ(read_file(from_png), read_file(from_targa));
        const JobRun png_run = run_job_to(settings, png, png_out);
        ASSERT_EQ(png_run.result, 1) << png_run.host.only_message();
        expect_same_picture(from_targa, png_out);
    }
}

// A 16-bit map of 8-bit values x 257 makes the 8-bit map's file.
TEST(PngJob, SixteenBitMapOfEightBitValuesTimes257GivesTheEightBitPicture) {
    // The copy keeps the size and pattern, and only the depth and the values change. Scaling by
    // 257 is exact: 200 becomes 51400, and 255 becomes 65535, the top of 16 bits.
    PngFixture eight = png_of(0, 8), sixteen = eight;
    sixteen.bit_depth = 16;
    for (uint16_t& v : sixteen.samples) v = uint16_t(v * 257);
    Settings settings;
    settings.output_style = kRandomColor;
    const JobRun a =
        run_job_to(settings, write_file("8.png", make_png(eight)), scratch_path("8.tga"));
    const JobRun b =
        run_job_to(settings, write_file("16.png", make_png(sixteen)), scratch_path("16.tga"));
    ASSERT_EQ(a.result + b.result, 2);
    EXPECT_EQ(read_file(scratch_path("8.tga")), read_file(scratch_path("16.tga")));
}

// A BMP source's PNG shows its BMP destination upright; a Targa source's its Targa destination,
// whatever the row and pixel order.
TEST(PngJob, PngDestinationShowsTheDestinationOfTheSourcesOwnKind) {
    BmpFixture bmp;
    bmp.width = 21;
    bmp.height = 7;
    bmp.palette = standard_16_palette();
    // Palette indices form bands three pixels wide, shifted by one per row, so all 16 palette
    // entries appear.
    for (int y = 0; y < bmp.height; ++y) {
        std::vector<uint8_t> row;
        for (int x = 0; x < bmp.width; ++x) row.push_back(uint8_t((x / 3 + y) % 16));
        bmp.rows.push_back(row);
    }
    const std::string bmp_source = write_file("letters.bmp", make_bmp(bmp));
    std::vector<std::pair<std::string, std::string>> sources = {{bmp_source, ".bmp"}};
    // These set or clear the Targa descriptor's top-to-bottom bit (0x20) and right-to-left bit
    // (0x10), covering all four pixel orders.
    for (const uint8_t descriptor : {0x00, 0x20, 0x10, 0x30}) {
        PngFixture values = png_of(0, 8);
        Bytes targa = equivalent_targa(values);
        // Byte 17 of a Targa header is its image descriptor. Writing it replaces the top-to-bottom
        // flag that equivalent_targa set.
        targa[17] = descriptor;
        sources.emplace_back(write_file("source_" + std::to_string(descriptor) + ".tga", targa),
                             ".tga");
    }
    // The same colour file is passed to both runs, so the custom-colour style draws both
    // destinations from the same colours.
    const std::string color_file = write_file(
        "bands.klr",
        Bytes{'R', 'E', 'D', ' ', '0', ' ', '1', '0', '0', ' ', '0', ' ', '1', '0', '0'});
    for (const auto& [source, extension] : sources) {
        for (const int16_t style : {kBlackWhite, kRandomColor, kCustomColor}) {
            SCOPED_TRACE(source + " style " + std::to_string(style));
            Settings settings;
            settings.output_style = style;
            settings.pattern_width = 10;
            settings.guide_dots = 1;
            // The old destination takes the source's own extension, so it is a destination of the
            // source's kind.
            const std::string old_out = scratch_path("old" + extension);
            const std::string png_out = scratch_path("new.png");
            // The empty fourth argument gives no background; a background is only passed in the
            // Dual-Image tests.
            const JobRun old_run = run_job_to(settings, source, old_out, "", color_file);
            const JobRun png_run = run_job_to(settings, source, png_out, "", color_file);
            ASSERT_EQ(old_run.result, 1) << old_run.host.only_message();
            ASSERT_EQ(png_run.result, 1) << png_run.host.only_message();
            expect_same_picture(old_out, png_out);
        }
    }
}

// Every chunk of a written PNG, IEND included, carries the CRC of its type and data, and the
// file ends with IEND: readers that check every CRC refuse the file otherwise.
void expect_sound_chunks(const std::string& path) {
    const Bytes png = read_file(path);
    // Skips the 8-byte PNG signature.
    std::size_t at = 8;
    std::string last;
    // A chunk needs at least 12 bytes: length, type and CRC. The loop ends after IEND, or earlier
    // if too few bytes remain.
    while (at + 12 <= png.size() && last != "IEND") {
        const uint32_t length =
            uint32_t(png[at]) << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3];
        // ASSERT returns from the helper before the CRC is read, if the declared length runs past
        // the file's end.
        ASSERT_LE(at + 12 + length, png.size()) << path;
        last.assign(png.begin() + std::ptrdiff_t(at + 4), png.begin() + std::ptrdiff_t(at + 8));
        const std::size_t tail = at + 8 + length;
        const uint32_t stored =
            uint32_t(png[tail]) << 24 | png[tail + 1] << 16 | png[tail + 2] << 8 | png[tail + 3];
        // The CRC covers the 4 type bytes and the data, but not the length field, hence length + 4
        // bytes from at + 4.
        EXPECT_EQ(stored, uint32_t(crc32_z(0, png.data() + at + 4, length + 4)))
            << path << ": chunk " << last;
        at = tail + 4;
    }
    EXPECT_EQ(last, "IEND") << path;
    // Fails if bytes follow IEND, or if the loop stopped before the end.
    EXPECT_EQ(at, png.size()) << path;
}

// A picture large enough for many independently compressed strips and several threads, with its
// rows coming top first and bottom first: the PNG still shows the Targa destination's picture.
TEST(PngJob, PictureOfManyStripsInEitherRowOrder) {
    // 2100 x 1100 gives 2,310,000 one-byte pixels.
    constexpr uint16_t width = 2100, height = 1100;
    TargaFixture targa{targa_header(kTargaGreyscale, width, height, 8), {}, {}, {}};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            targa.pixels.push_back(uint8_t((x / 40 + y / 30) % 3 * 60));
    // 0x00 is a bottom-to-top Targa and 0x20 a top-to-bottom one. The file is rewritten for each.
    for (const uint8_t descriptor : {0x00, 0x20}) {
        targa.header.image_descriptor = descriptor;
        const std::string source = write_file("strips.tga", make_targa(targa));
        const std::string color_file = write_file(
            "strips.klr",
            Bytes{'R', 'E', 'D', ' ', '0', ' ', '1', '0', '0', ' ', '0', ' ', '1', '0', '0'});
        for (const int16_t style : {kBlackWhite, kRandomColor, kCustomColor}) {
            SCOPED_TRACE("descriptor " + std::to_string(descriptor) + " style " +
                         std::to_string(style));
            Settings settings;
            settings.output_style = style;
            const JobRun old_run =
                run_job_to(settings, source, scratch_path("strips_old.tga"), "", color_file);
            const JobRun png_run =
                run_job_to(settings, source, scratch_path("strips_new.png"), "", color_file);
            ASSERT_EQ(old_run.result, 1) << old_run.host.only_message();
            ASSERT_EQ(png_run.result, 1) << png_run.host.only_message();
            expect_same_picture(scratch_path("strips_old.tga"), scratch_path("strips_new.png"));
            // Also checks that the multi-strip PNG is well formed chunk by chunk, not only that it
            // decodes.
            expect_sound_chunks(scratch_path("strips_new.png"));
        }
    }
}

// Dual-Image: the PNG follows the background's kind (palette, grey or true colour).
TEST(PngJob, DualImagePngShowsTheDestinationOfTheBackgroundsKind) {
    // Each background is paired with its extension. The extension picks the source kind and the
    // old destination's format below.
    std::vector<std::pair<std::string, std::string>> backgrounds;
    for (const int bits : {1, 4, 8}) {
        BmpFixture f;
        f.width = 13;
        f.height = 3;
        f.bits = uint16_t(bits);
        // The palette gets a full 1 << bits entries: 2, 16 or 256.
        for (int i = 0; i < (1 << bits); ++i)
            f.palette.push_back({uint8_t(i * 3), uint8_t(200 - i), 9, 0});
        for (int r = 0; r < f.height; ++r) {
            std::vector<uint8_t> row;
            // Indices are kept below 1 << bits, so each one names a palette entry.
            for (int c = 0; c < f.width; ++c) row.push_back(uint8_t((c * 5 + r) % (1 << bits)));
            f.rows.push_back(row);
        }
        backgrounds.emplace_back(write_file("bg" + std::to_string(bits) + ".bmp", make_bmp(f)),
                                 ".bmp");
    }
    for (const uint8_t type : {kTargaColorMapped, kTargaTrueColor, kTargaGreyscale}) {
        TargaFixture f{targa_header(type, 13, 3, type == kTargaTrueColor ? 24 : 8), {}, {}, {}};
        if (type == kTargaColorMapped) {
            f.header.color_map_type = 1;
            // 40 map entries of 24 bits take 120 bytes, which is what the loop below writes.
            f.header.color_map_length = 40;
            f.header.color_map_entry_size = 24;
            for (int i = 0; i < 120; ++i) f.color_map.push_back(uint8_t(i * 2));
        }
        // Values (i * 7) % 40 stay below 40, so every colour-mapped pixel is a valid map index.
        // True colour needs three bytes per pixel.
        for (int i = 0; i < 13 * 3 * (type == kTargaTrueColor ? 3 : 1); ++i)
            f.pixels.push_back(uint8_t((i * 7) % 40));
        backgrounds.emplace_back(write_file("bg" + std::to_string(type) + ".tga", make_targa(f)),
                                 ".tga");
    }
    // Index 0 everywhere except ten pixels of index 15 in the middle of row 2.
    const std::string bmp_source = write_file("flat.bmp", [] {
        BmpFixture f;
        f.width = 30;
        f.height = 5;
        f.palette = standard_16_palette();
        f.rows.assign(5, std::vector<uint8_t>(30, 0));
        for (int x = 10; x < 20; ++x) f.rows[2][std::size_t(x)] = 15;
        return make_bmp(f);
    }());
    const std::string targa_source = write_file("flat.tga", equivalent_targa(png_of(0, 8)));
    for (const auto& [background, extension] : backgrounds) {
        SCOPED_TRACE(background);
        Settings settings;
        settings.output_style = kDualImage;
        // A BMP background goes with the BMP source and a Targa background with the Targa source.
        const std::string source = extension == ".bmp" ? bmp_source : targa_source;
        const std::string old_out = scratch_path("dual_old" + extension);
        const std::string png_out = scratch_path("dual_new.png");
        const JobRun old_run = run_job_to(settings, source, old_out, background);
        const JobRun png_run = run_job_to(settings, source, png_out, background);
        ASSERT_EQ(old_run.result, 1) << old_run.host.only_message();
        ASSERT_EQ(png_run.result, 1) << png_run.host.only_message();
        expect_same_picture(old_out, png_out);
    }
}

// Dual-Image from every source kind: a PNG source gives the picture of its top-to-bottom Targa,
// a BMP source that of the bottom-to-top Targa of its depths, oversampled and with hidden
// surfaces too (an 8-bit PNG, whose full precision is the Targa's).
TEST(PngJob, DualImageFromEverySourceKindGivesThePictureOfItsEquivalentTarga) {
    // Bytes i * 37 % 251 give a varied 17 by 4 true-colour background.
    TargaFixture background{targa_header(kTargaTrueColor, 17, 4, 24), {}, {}, {}};
    for (int i = 0; i < 17 * 4 * 3; ++i) background.pixels.push_back(uint8_t(i * 37 % 251));
    const std::string background_path = write_file("bg.tga", make_targa(background));
    BmpFixture bmp;
    bmp.width = kWidth;
    bmp.height = kHeight;
    bmp.palette = standard_16_palette();
    TargaFixture bmp_depths{
        targa_header(kTargaGreyscale, uint16_t(kWidth), uint16_t(kHeight), 8), {}, {}, {}};
    // For each BMP pixel, bmp_depths receives the depth its palette colour gives through
    // accepted_color_depth. Pixels are appended in the same row order as the BMP rows.
    for (uint32_t y = 0; y < kHeight; ++y) {
        std::vector<uint8_t> row;
        for (uint32_t x = 0; x < kWidth; ++x) {
            row.push_back(uint8_t(sample_pattern(x, y, 0, 15)));
            const RGBQUAD& colour = bmp.palette[row.back()];
            bmp_depths.pixels.push_back(
                uint8_t(accepted_color_depth(colour.rgbRed, colour.rgbGreen, colour.rgbBlue)));
        }
        bmp.rows.push_back(row);
    }
    const struct {
        const char* name;
        Bytes source, equivalent;
        bool precise;  // holds no more than the Targa's 8 bits
    } sources[] = {
        {"PNG grey 8", make_png(png_of(0, 8)), equivalent_targa(png_of(0, 8)), true},
        {"PNG RGBA 16", make_png(png_of(6, 16)), equivalent_targa(png_of(6, 16)), false},
        {"BMP", make_bmp(bmp), make_targa(bmp_depths), true},
    };
    for (const auto& source : sources) {
        for (const auto& [oversample, hidden_surfaces] :
             {std::pair{1, 0}, {3, 0}, {1, 1}, {2, 1}}) {
            // Only precise sources are run with oversampling, so the 16-bit RGBA source runs just
            // the pairs with oversample 1.
            if (oversample > 1 && !source.precise) continue;
            SCOPED_TRACE(std::string(source.name) + " oversample " + std::to_string(oversample) +
                         " hidden " + std::to_string(hidden_surfaces));
            Settings settings;
            settings.output_style = kDualImage;
            settings.oversample = int16_t(oversample);
            settings.hidden_surfaces = int16_t(hidden_surfaces);
            // Every run here converges, in addition to the oversample and hidden-surface settings.
            settings.converging = 1;
            const std::string from_source = scratch_path("from_source.tga");
            const std::string from_targa = scratch_path("from_targa.tga");
            // PNG and BMP sources are written under the same .img name, so each run must tell its
            // source's kind without the extension.
            const JobRun source_run = run_job_to(settings, write_file("source.img", source.source),
                                                 from_source, background_path);
            const JobRun targa_run =
                run_job_to(settings, write_file("equivalent.tga", source.equivalent), from_targa,
                           background_path);
            ASSERT_EQ(source_run.result, 1) << source_run.host.only_message();
            ASSERT_EQ(targa_run.result, 1) << targa_run.host.only_message();
            // The output of each source must equal, byte for byte, that of its equivalent Targa
            // under the same settings and background.
            EXPECT_EQ(read_file(from_source), read_file(from_targa));
        }
    }
}

}  // namespace
}  // namespace engine
