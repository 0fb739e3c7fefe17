// Oversampled lines, symmetric linking with hidden surfaces removed, and the oversampled job.
#include "engine/fine_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numeric>

#include "engine/depth_line.h"
#include "engine/destination_writer.h"
#include "engine/job.h"
#include "engine/symmetric_links.h"
#include "image_test_support.h"
#include "png_test_support.h"
#include "recording_host.h"

namespace engine {
namespace {

using engine_test::Bytes;

// The perspective separation of depth `level` (0-255, not rounded) worked out in exact
// arithmetic from the settings, independently of the engine's table.
double exact_separation(const Settings& s, double level) {
    const double P = s.pattern_width, E = std::trunc(s.pixels_per_inch * 2.5);
    const double R = (100 - s.depth_factor) / 110.0 + 0.05;
    const double M = 255 * (P * R - E) / (E * (R - 1));
    return E * (M - level) / (M * E / P - level);
}

// The shift in pixels, to a hundredth, that best lines the row segment [from, to) up with
// itself shifted right, the row read between pixels by straight lines; summed over `rows`.
double measured_separation(const std::vector<std::vector<double>>& rows, int from, int to,
                           double low, double high) {
    double best = low, best_error = 1e300;
    for (double shift = low; shift <= high; shift += 0.01) {
        const int whole = int(std::floor(shift));
        const double part = shift - whole;
        double error = 0;
        for (const auto& row : rows)
            for (int x = from; x < to; ++x) {
                const double shifted = (1 - part) * row[std::size_t(x - whole)] +
                                       part * row[std::size_t(x - whole - 1)];
                error += (row[std::size_t(x)] - shifted) * (row[std::size_t(x)] - shifted);
            }
        if (error < best_error) best_error = error, best = shift;
    }
    return best;
}

// A picture of plateaus of 16-bit depth, the grey value of every pixel per row: the plain
// picture from the depths rounded to levels, or the oversampled one from full precision.
struct PlateauPicture {
    static constexpr int kPlateau = 320, kPlateaus = 12, kRows = 12;
    static constexpr int kWidth = kPlateau * kPlateaus;
    Settings settings;
    std::vector<uint16_t> depths;

    std::vector<std::vector<double>> rows(int oversample) const {
        Settings s = settings;
        s.oversample = int16_t(oversample);
        const ShiftTable shifts = build_shift_table(s);
        const int lead_in = s.pattern_width / 2;
        std::vector<uint16_t> full(std::size_t(kWidth + s.pattern_width));
        for (std::size_t x = 0; x < full.size(); ++x) {
            const int pixel = std::clamp(int(x) - lead_in, 0, kWidth - 1);
            full[x] = depths[std::size_t(pixel / kPlateau)];
        }
        std::vector<int16_t> levels(full.size());
        for (std::size_t x = 0; x < full.size(); ++x)
            levels[x] = int16_t(std::lround(full[x] / 257.0));
        RandomGenerator random{875};
        std::vector<std::vector<double>> out;
        if (oversample == 1) {
            const LineParams params = make_line_params(s, shifts, kWidth, kRows);
            LineWorkspace workspace;
            prepare_line_workspace(workspace, kWidth, s.pattern_width);
            std::vector<int16_t> line(kWidth);
            std::vector<int32_t> dots(kWidth);
            for (int y = 0; y < kRows; ++y) {
                generate_line(params, levels, y, random, workspace, dots, line);
                out.emplace_back(line.begin(), line.end());
            }
            return out;
        }
        std::array<uint32_t, kPaletteSize> palette{0, 0xFFFFFF};
        const FineLine fine =
            make_fine_line(s, shifts, palette, kWidth, kRows, int(full.size()), false);
        FineWorkspace workspace;
        EXPECT_TRUE(prepare_fine_workspace(workspace, fine));
        std::vector<int32_t> dots(std::size_t(fine.positions));
        std::vector<uint8_t> row(kWidth);
        // The pixels at full precision beside their levels, as a 16-bit source gives them.
        const std::vector<uint16_t> precise(full.begin() + lead_in,
                                            full.begin() + lead_in + kWidth);
        for (int y = 0; y < kRows; ++y) {
            std::vector<int16_t> depth = levels;
            const int32_t count = link_fine_line(fine, depth, y, workspace, dots, precise);
            color_fine_line(fine, count, y, 0, random, workspace, dots, row);
            out.emplace_back(row.begin(), row.end());
        }
        return out;
    }

    // RMS error, in pixels, of the separations measured in the middle of every plateau.
    double rms_error(int oversample) const {
        const auto picture = rows(oversample);
        double sum = 0;
        for (int p = 1; p < kPlateaus; ++p) {
            const double exact = exact_separation(settings, depths[std::size_t(p)] / 257.0);
            const int from = p * kPlateau + settings.pattern_width / 2 + 2 * settings.pattern_width;
            const int to = std::min((p + 1) * kPlateau + settings.pattern_width / 2, kWidth);
            const double error =
                measured_separation(picture, from, to, exact - 1.5, exact + 1.5) - exact;
            sum += error * error;
        }
        return std::sqrt(sum / (kPlateaus - 1));
    }
};

TEST(OversampledLine, SeparationsOn16BitPlateausComeWithinASubPixel) {
    PlateauPicture picture;
    uint32_t state = 12345;  // depths that fall between the 8-bit levels
    for (int p = 0; p < PlateauPicture::kPlateaus; ++p) {
        state = state * 1103515245u + 12345u;
        picture.depths.push_back(uint16_t(state >> 16));
    }
    const double plain = picture.rms_error(1);
    const double oversampled = picture.rms_error(4);
    RecordProperty("rms_plain", std::to_string(plain));
    RecordProperty("rms_oversample_4", std::to_string(oversampled));
    EXPECT_LE(oversampled, 0.15);
    EXPECT_LE(oversampled, 0.4 * plain);
}

TEST(OversampledLine, FullSeparationsFollowTheUnroundedRuleToTheNearestSubPixel) {
    Settings settings;
    settings.oversample = 4;
    const ShiftTable shifts = build_shift_table(settings);
    const std::array<uint32_t, kPaletteSize> palette{};
    const FineLine fine = make_fine_line(settings, shifts, palette, 100, 1, 160, false);
    EXPECT_EQ(fine.full_separation[0], 240);  // the far plane: the pattern width, not 59
    for (const int v : {1000, 30000, 65535}) {
        const double exact = exact_separation(settings, v / 257.0) * 4;
        EXPECT_LE(std::abs(fine.full_separation[std::size_t(v)] - exact), 0.5 + 1e-3) << v;
    }
    settings.maximize_depth = 1;
    const FineLine linear = make_fine_line(settings, shifts, palette, 100, 1, 160, false);
    EXPECT_EQ(linear.full_separation[0], 240);
    EXPECT_EQ(linear.full_separation[65535], std::lround((60 - 30.272728) * 4));
}

// A far plane of separation 20 with a near plateau of separation 6 at positions 20-29: each
// eye loses sight of the far plane beside the plateau for half the difference of the
// separations (7 positions, the last of which the ray only grazes), the left eye on the
// plateau's right and the right eye on its left.
TEST(SymmetricLinks, FarPointsBesideANearPlateauAreHiddenFromOneEye) {
    std::vector<int16_t> separation(60, 20);
    std::fill(separation.begin() + 20, separation.begin() + 30, int16_t{6});
    for (int c = 0; c < 60; ++c) {
        const bool hidden = (c >= 14 && c < 20) || (c >= 30 && c < 36);
        EXPECT_EQ(seen_by_both_eyes(separation, c, 6), !hidden) << c;
    }
}

TEST(SymmetricLinks, AFlatLineRepeatsAtItsSeparationAndHiddenPointsLinkNothing) {
    std::vector<int32_t> same(50), dots(50);
    const std::vector<int16_t> flat(50, 12);
    EXPECT_EQ(link_symmetric(flat, 0, same, dots), 12);
    for (int x = 12; x < 50; ++x) EXPECT_EQ(dots[std::size_t(x)], dots[std::size_t(x - 12)]) << x;

    // Every link joins the two projections of a point both eyes see, so two positions share a
    // dot only through such links.
    std::vector<int16_t> step(80, 20);
    std::fill(step.begin() + 30, step.begin() + 45, int16_t{8});
    for (const int line : {0, 1}) {
        link_symmetric(step, line, same = std::vector<int32_t>(80),
                       dots = std::vector<int32_t>(80));
        std::vector<int> root(80);
        std::iota(root.begin(), root.end(), 0);
        const auto find = [&](int x) {
            while (root[std::size_t(x)] != x) x = root[std::size_t(x)];
            return x;
        };
        for (int c = 0; c < 80; ++c) {
            const int s = step[std::size_t(c)], left = c - (s + (s & line)) / 2;
            if (left >= 0 && left + s < 80 && seen_by_both_eyes(step, c, 8))
                root[std::size_t(find(left + s))] = find(left);
        }
        for (int a = 0; a < 80; ++a)
            for (int b = 0; b < a; ++b)
                EXPECT_EQ(dots[std::size_t(a)] == dots[std::size_t(b)], find(a) == find(b))
                    << a << " " << b;
    }
}

// Whole jobs on a small Targa source with a raised middle.
struct OversampledJob : ::testing::Test {
    static constexpr int kWidth = 200, kHeight = 24;
    testing::RecordingHost host;
    Settings settings;
    EngineState engine;
    JobPaths paths;

    std::string source() {
        engine_test::TargaFixture fixture;
        fixture.header = engine_test::targa_header(kTargaGreyscale, kWidth, kHeight, 8);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                fixture.pixels.push_back(uint8_t(x > 70 && x < 130 ? 90 + y : 0));
        return engine_test::write_file("fine_source.tga", engine_test::make_targa(fixture));
    }
    // A true-colour background of 40 x 5 and a colour file of two bands, for the styles that
    // take them.
    void use_background_and_color_file() {
        engine_test::TargaFixture background;
        background.header = engine_test::targa_header(kTargaTrueColor, 40, 5, 24);
        for (int i = 0; i < 40 * 5 * 3; ++i) background.pixels.push_back(uint8_t(i * 37));
        paths.background =
            engine_test::write_file("fine_background.tga", engine_test::make_targa(background));
        const std::string bands = "RED 0 100 0 100\nGREEN 100 0 0 100\n";
        paths.color_file = engine_test::write_file("fine.klr", Bytes(bands.begin(), bands.end()));
    }
    Bytes run(const std::string& destination) {
        seed_random(engine.random, kStartSeed);
        host.messages.clear();
        paths.source = source();
        paths.destination = engine_test::scratch_path(destination);
        std::remove(paths.destination.c_str());
        settings.destination_is_targa = destination.ends_with(".tga");
        if (run_job(host, settings, engine, paths) != 1) return {};
        return engine_test::read_file(paths.destination);
    }
};

TEST_F(OversampledJob, OneSubPixelIsTodaysPictureAndMoreGiveTrueColourOrGrey) {
    const Bytes plain = run("plain.tga");
    settings.oversample = 1;
    EXPECT_EQ(run("one.tga"), plain);

    struct Case {
        int16_t style;
        uint8_t type, depth;
    };
    for (const Case c :
         {Case{kBlackWhite, kTargaGreyscale, 8}, Case{kRandomColor, kTargaTrueColor, 24}}) {
        settings.output_style = c.style;
        settings.oversample = 4;
        const Bytes picture = run("four.tga");
        ASSERT_FALSE(picture.empty()) << host.only_message();
        EXPECT_EQ(picture[1], 0);  // no colour map
        EXPECT_EQ(picture[2], c.type);
        EXPECT_EQ(picture[16], c.depth);
        const std::size_t pixels = std::size_t(kWidth) * kHeight * (c.depth / 8);
        ASSERT_EQ(picture.size(), 18 + 17 + pixels);
        if (c.style == kBlackWhite) {
            const auto between =
                std::count_if(picture.end() - std::ptrdiff_t(pixels), picture.end(),
                              [](uint8_t v) { return v != 0 && v != 255; });
            EXPECT_GT(between, 0);  // greys where the sub-pixels differ
        }
    }
}

TEST_F(OversampledJob, ABmpDestinationIsRefusedAndNothingIsWritten) {
    settings.oversample = 2;
    EXPECT_TRUE(run("refused.bmp").empty());
    EXPECT_FALSE(std::filesystem::exists(paths.destination));
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[0].text, kOversampleNeedsTrueColorMessage);
}

TEST_F(OversampledJob, GuideMarksStayWhereThePlainPictureHasThem) {
    settings.guide_dots = 1;
    settings.oversample = 3;
    const Bytes picture = run("guides.tga");
    ASSERT_FALSE(picture.empty());
    const uint8_t* rows = picture.data() + 18 + 17;
    const int n = guide_dot_count(kHeight);
    for (int y = 0; y < n; ++y)
        for (const int x : {kWidth / 2 + 30 - 60, kWidth / 2 + 30})
            EXPECT_EQ(rows[y * kWidth + x + n / 2], 0) << y;
}

// Every style and option runs oversampled and with hidden surfaces, and the picture each gives
// differs from the plain one.
TEST_F(OversampledJob, EveryStyleAndOptionRuns) {
    use_background_and_color_file();
    for (const int16_t style : {kBlackWhite, kRandomColor, kCustomColor, kDualImage}) {
        for (int option = 0; option < 5; ++option) {
            settings = Settings{};
            settings.output_style = style;
            if (style == kDualImage) settings.pattern_width = 40;
            settings.converging = option == 1;
            settings.filter = option == 2;
            settings.maximize_depth = option == 3;
            settings.guide_dots = option == 4;
            const Bytes plain = run("style_plain.tga");
            ASSERT_FALSE(plain.empty()) << style << " " << host.only_message();
            for (const auto& [oversample, hidden] :
                 {std::pair{4, 0}, std::pair{1, 1}, std::pair{3, 1}}) {
                settings.oversample = int16_t(oversample);
                settings.hidden_surfaces = int16_t(hidden);
                const Bytes picture = run("style.tga");
                ASSERT_FALSE(picture.empty())
                    << style << " " << option << " " << host.only_message();
                EXPECT_NE(picture, plain) << style << " " << option << " " << oversample << hidden;
            }
        }
    }
}

// A 4-bit BMP depth map, whose rows are read from the whole line buffer, oversampled: the
// Dual-Image line once overran its depth line here.
TEST_F(OversampledJob, DualImageFromABmpSource) {
    engine_test::BmpFixture bmp;
    bmp.width = kWidth;
    bmp.height = 4;
    bmp.palette = engine_test::standard_16_palette();
    for (int y = 0; y < bmp.height; ++y) {
        std::vector<uint8_t> row(kWidth);
        for (int x = 0; x < kWidth; ++x) row[std::size_t(x)] = uint8_t(x > 70 && x < 130 ? 15 : 0);
        bmp.rows.push_back(row);
    }
    engine_test::TargaFixture background;
    background.header = engine_test::targa_header(kTargaTrueColor, 40, 5, 24);
    background.pixels.assign(40 * 5 * 3, 90);
    paths.background =
        engine_test::write_file("bmp_dual_background.tga", engine_test::make_targa(background));
    paths.source = engine_test::write_file("fine_source.bmp", engine_test::make_bmp(bmp));
    paths.destination = engine_test::scratch_path("bmp_dual.tga");
    settings.output_style = kDualImage;
    settings.pattern_width = 40;
    settings.oversample = 2;
    settings.destination_is_targa = 1;
    seed_random(engine.random, kStartSeed);
    EXPECT_EQ(run_job(host, settings, engine, paths), 1) << host.only_message();
}

// The oversampled pictures are fixed byte for byte: any change to linking, colouring or
// averaging shows here. One case per path through the line code: grey and colour rows, the
// sub-pixel counts that divide unevenly, guide marks, mirrored rows, PNG rows, the Dual-Image
// ring and hidden surfaces.
TEST_F(OversampledJob, PicturesStayByteForByte) {
    use_background_and_color_file();
    struct Case {
        int16_t style, oversample, hidden, guide_dots, converging;
        const char* destination;
        uint64_t hash;
    };
    const Case cases[] = {
        {kBlackWhite, 2, 0, 0, 0, "pinned.tga", 0xfbf4d08f569565ebull},
        {kBlackWhite, 3, 0, 1, 0, "pinned.tga", 0xf736b000189021c3ull},
        {kBlackWhite, 8, 0, 0, 1, "pinned.png", 0xce40a884c0dbdee4ull},
        {kRandomColor, 4, 0, 0, 0, "pinned.tga", 0x2da908674c5e7f0eull},
        {kRandomColor, 7, 0, 1, 0, "pinned.png", 0xad91f319158716d9ull},
        {kCustomColor, 5, 0, 0, 0, "pinned.tga", 0x7e9b53ec0c2a7773ull},
        {kBlackWhite, 4, 1, 0, 0, "pinned.tga", 0xd05b9d064f20c22bull},
        {kDualImage, 3, 0, 0, 0, "pinned.tga", 0x9df51daab6ddb098ull},
        {kDualImage, 6, 1, 0, 0, "pinned.png", 0xbef8a7501021d6aeull},
    };
    for (const Case& c : cases) {
        settings = Settings{};
        settings.output_style = c.style;
        if (c.style == kDualImage) settings.pattern_width = 40;
        settings.oversample = c.oversample;
        settings.hidden_surfaces = c.hidden;
        settings.guide_dots = c.guide_dots;
        settings.converging = c.converging;
        settings.destination_is_png = std::string_view(c.destination).ends_with(".png");
        const Bytes file = run(c.destination);
        ASSERT_FALSE(file.empty()) << host.only_message();
        // A PNG's pixels, so that a change in how rows are compressed does not count.
        Bytes picture = file;
        if (settings.destination_is_png) {
            const Picture png = engine_test::picture_of(paths.destination);
            picture.assign(png.samples.begin(), png.samples.end());
        }
        uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
        for (const uint8_t byte : picture) hash = (hash ^ byte) * 0x100000001b3ull;
        EXPECT_EQ(hash, c.hash) << "style " << c.style << ", " << c.oversample << " sub-pixels, "
                                << c.destination;
    }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A 16-bit PNG depth map: the plain picture sees round(v / 257), the oversampled one the full
// value, and a PNG destination shows the oversampled Targa's picture upright.
TEST(OversampledPng, SixteenBitDepthKeepsItsPrecisionAndPngShowsTheTargasPicture) {
    constexpr uint32_t kWidth = 400, kHeight = 8;
    const auto source_of = [&](const std::string& name, uint16_t offset) {
        engine_test::PngFixture png;
        png.width = kWidth;
        png.height = kHeight;
        png.bit_depth = 16;
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x)
                png.samples.push_back(uint16_t((x > 100 && x < 300 ? 120 * 257 : 0) + offset));
        return engine_test::write_file(name, engine_test::make_png(png));
    };
    // Half a level less a little moves the separations by more than a sub-pixel here.
    const std::string exact = source_of("levels16.png", 0),
                      between = source_of("between16.png", 128);
    Settings settings;
    settings.pattern_width = 200;
    settings.depth_factor = 100;
    settings.pixels_per_inch = 200;
    const auto made = [&](const std::string& source, const std::string& name) {
        const std::string destination = engine_test::scratch_path(name);
        EXPECT_EQ(engine_test::run_job_to(settings, source, destination).result, 1) << name;
        return engine_test::read_file(destination);
    };
    EXPECT_EQ(made(exact, "exact1.tga"), made(between, "between1.tga"));
    settings.oversample = 4;
    const Bytes targa = made(between, "between4.tga");
    EXPECT_NE(made(exact, "exact4.tga"), targa);
    made(between, "between4.png");
    const Picture png = engine_test::picture_of(engine_test::scratch_path("between4.png"));
    ASSERT_EQ(png.channels, 1);
    ASSERT_EQ(png.bits, 8);
    const Picture tga = engine_test::picture_of(engine_test::scratch_path("between4.tga"));
    EXPECT_EQ(png.samples, tga.samples);
}

}  // namespace
}  // namespace engine
