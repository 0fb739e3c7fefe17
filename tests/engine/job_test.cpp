/*
 * Runs whole jobs through run_job against Targa and BMP files built in the scratch folder. Each
 * test checks what a user and the disk would see: the 1 or 0 result, the host's messages and
 * calls, the random generator's state and the destination's bytes. JobTest reseeds the generator
 * with kStartSeed, so dot patterns and final states can be predicted with skip_random. Failures
 * are forced with missing paths, truncated sources, /dev/full, and RLIMIT_FSIZE with SIGXFSZ
 * ignored, and each test checks which messages appear and that no half-made destination or
 * temporary file remains. The threaded tests compare runs on one and on several worker threads
 * with each other and with reference_lines, which rebuilds every line by calling the line
 * functions directly.
 */
#include "engine/job.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "engine/depth_line.h"
#include "engine/line_generator.h"
#include "image_test_support.h"
#include "recording_host.h"

namespace engine {
namespace {

using engine_test::Bytes;

// A greyscale Targa whose rows are given as depth values.
std::string greyscale_source(const std::string& name, int width, const std::vector<Bytes>& rows,
                             uint8_t descriptor = 0) {
    // Pixels are concatenated without padding, so each row should hold exactly width bytes.
    engine_test::TargaFixture fixture;
    fixture.header = engine_test::targa_header(kTargaGreyscale, static_cast<uint16_t>(width),
                                               static_cast<uint16_t>(rows.size()), 8);
    // In the Targa format, descriptor bit 0x20 marks rows stored top first; 0 leaves them bottom
    // first.
    fixture.header.image_descriptor = descriptor;
    for (const Bytes& row : rows)
        fixture.pixels.insert(fixture.pixels.end(), row.begin(), row.end());
    return engine_test::write_file(name, engine_test::make_targa(fixture));
}

std::string flat_source(const std::string& name, int width, int height, uint8_t depth = 0) {
    // Every pixel holds the same depth, so each line sees a flat surface.
    return greyscale_source(name, width, std::vector<Bytes>(height, Bytes(width, depth)));
}

// A 16-colour BMP drawn in the standard palette: pixel values are palette indices.
std::string drawing_source(const std::string& name, const std::vector<Bytes>& rows) {
    engine_test::BmpFixture fixture;
    // The width comes from the first row, so rows must not be empty; at the fixture's default of 4
    // bits, values 0-15 index the palette.
    fixture.width = static_cast<int32_t>(rows[0].size());
    fixture.height = static_cast<int32_t>(rows.size());
    fixture.palette = engine_test::standard_16_palette();
    fixture.rows = rows;
    return engine_test::write_file(name, engine_test::make_bmp(fixture));
}

struct JobTest : ::testing::Test {
    testing::RecordingHost host;
    Settings settings;
    EngineState engine;
    JobPaths paths;

    // Each test starts from the same seed, so the number of random values a job draws can be
    // checked against a generator skipped forward from kStartSeed.
    void SetUp() override { seed_random(engine.random, kStartSeed); }
    int16_t run(const std::string& source, const std::string& destination) {
        paths.source = source;
        paths.destination = destination;
        // The destination's kind follows its extension: ".tga" gives a Targa and any other name a
        // BMP, as the sizes checked for .bmp destinations show.
        settings.destination_is_targa = destination.ends_with(".tga");
        return run_job(host, settings, engine, paths);
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        // Caption and text are joined so that each message compares as one string.
        for (const auto& m : host.messages) out.push_back(m.caption + ": " + m.text);
        return out;
    }
};

// Pixel rows of a Targa destination (8-bit pixels after header, ID and colour map).
std::vector<Bytes> targa_rows(const Bytes& file, int width, int height) {
    // Byte 5 holds the colour map length in entries of three bytes each, and byte 0 the ID length,
    // so pixels start at 18 + ID + map bytes; for the black-and-white file below that is 18 + 17 +
    // 6.
    const std::size_t map_bytes = std::size_t(engine_test::u16_at(file, 5)) * 3;
    std::size_t offset = kTargaHeaderSize + file[0] + map_bytes;
    std::vector<Bytes> rows;
    // Targa rows are not padded, so each row is exactly width bytes.
    for (int y = 0; y < height; ++y, offset += width)
        rows.emplace_back(file.begin() + offset, file.begin() + offset + width);
    return rows;
}

TEST_F(JobTest, FirstBlackAndWhiteJobOnAFlatSource) {
    const std::string destination = engine_test::scratch_path("flat.tga");
    ASSERT_EQ(run(flat_source("flat_src.tga", 100, 3), destination), 1);
    EXPECT_TRUE(host.messages.empty());
    // The status area is cleared before and after the lines, with one progress call per line
    // counted from 0.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"clear", "progress 0/3", "progress 1/3",
                                                    "progress 2/3", "clear"}));
    const Bytes file = engine_test::read_file(destination);
    // 18 header bytes, a 17-byte ID, a two-entry colour map of three bytes each, and 100 × 3
    // one-byte pixels.
    ASSERT_EQ(file.size(), 18u + 17 + 6 + 300);
    const std::vector<Bytes> rows = targa_rows(file, 100, 3);
    EXPECT_EQ(Bytes(rows[0].begin(), rows[0].begin() + 8), (Bytes{1, 0, 0, 1, 1, 1, 1, 0}));
    for (const Bytes& row : rows)
        for (int x = 59; x < 100; ++x) ASSERT_EQ(row[x], row[x - 59]);
    // Each line drew 59 dots.
    RandomGenerator expected{kStartSeed};
    // Skipping 177 values from the seed must give the job's final state, so no other random values
    // were drawn.
    skip_random(expected, 3 * 59);
    EXPECT_EQ(engine.random.state, expected.state);
}

TEST_F(JobTest, MissingSourceShowsTwoMessagesAndMakesNoFile) {
    const std::string destination = engine_test::scratch_path("never.bmp");
    // One message names the failure and a second sums up the step that failed.
    EXPECT_EQ(run("/nonexistent/source.bmp", destination), 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"Source File Error: Unable to open source file",
                                                 "Error Message: Error opening Source File"}));
    EXPECT_FALSE(std::filesystem::exists(destination));
}

TEST_F(JobTest, SummaryMessagesOfTheStepsBeforeTheLines) {
    const std::string source = flat_source("steps_src.tga", 40, 2);
    // Four bytes are shorter than the 18-byte Targa header, so reading the header fails.
    const std::string not_targa = engine_test::write_file("steps_bad.tga", Bytes{0, 0, 9, 0});

    EXPECT_EQ(run(not_targa, engine_test::scratch_path("steps1.tga")), 0);
    EXPECT_EQ(host.messages.back().text, "Error trying to read Source File header");

    // Only the messages are cleared between the runs below; host.calls keeps growing.
    host.messages.clear();
    settings.output_style = kCustomColor;
    // With the custom style the colour file is read before the destination is opened, so its
    // failure leaves no destination file.
    paths.color_file = "/nonexistent/colors.klr";
    EXPECT_EQ(run(source, engine_test::scratch_path("steps2.tga")), 0);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Color File Error: Unable to open color file",
                                        "Error Message: Error trying to set up color arrays"}));
    EXPECT_FALSE(std::filesystem::exists(engine_test::scratch_path("steps2.tga")));

    host.messages.clear();
    settings.output_style = kBlackWhite;
    EXPECT_EQ(run(source, "/nonexistent/dir/out.tga"), 0);
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Destination File Error: Unable to open destination file",
                                        "Error Message: Error trying to open Destination File"}));

    host.messages.clear();
    // /dev/full opens but refuses every write, so the job fails on its first write to the
    // destination.
    EXPECT_EQ(run(source, "/dev/full"), 0);
    ASSERT_EQ(host.messages.size(), 2u);
    EXPECT_EQ(host.messages[1].text, "Error trying to write to Destination File");
    // None of the four runs reached the line phase, whose first call clears the status area, so
    // the shared call list holds no clear.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "clear"), 0);
}

TEST_F(JobTest, UnreadableLineEndsTheJobWithItsOwnMessageOnly) {
    engine_test::TargaFixture fixture;
    fixture.header = engine_test::targa_header(kTargaGreyscale, 30, 5, 8);
    // The header promises five rows of 30 bytes but only 67 bytes follow, so the third row cannot
    // be read.
    fixture.pixels = Bytes(2 * 30 + 7, 0);  // two rows and a piece
    const std::string source =
        engine_test::write_file("short_src.tga", engine_test::make_targa(fixture));
    const std::string destination = engine_test::scratch_path("short.tga");
    EXPECT_EQ(run(source, destination), 0);
    // A failed line read gives only its own message, with no summary after it, unlike the earlier
    // steps.
    EXPECT_EQ(texts(),
              (std::vector<std::string>{"Source File Error: Unable to read source image line"}));
    EXPECT_EQ(host.calls.back(), "clear");
    EXPECT_FALSE(std::filesystem::exists(destination));
    // Neither the destination nor a temporary file remains, so the lines already made were thrown
    // away.
    EXPECT_EQ(engine_test::leftovers(destination), 0);
}

// A full disk while line 5 is written: lines 0-4 were shown as written, the status area is
// cleared, the job does not report success, and the half-made picture is dropped.
TEST_F(JobTest, FailedLineWriteDropsTheHalfMadePicture) {
    const std::string destination = engine_test::scratch_path("full.bmp");
    const std::string bmp_source =
        drawing_source("full_src.bmp", std::vector<Bytes>(10, Bytes(64, 0)));
    const rlim_t limit = 62 + 5 * 8;  // header and palette, then five rows of 8 bytes
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small{limit, old.rlim_max};
    // With SIGXFSZ ignored, a write past the size limit returns an error instead of ending the
    // test process.
    auto* old_handler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const int16_t result = run(bmp_source, destination);
    // The old limit and handler are restored before the checks run.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);

    EXPECT_EQ(result, 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{
                           "Destination File Error: Unable to write destination image line",
                           "Error Message: Error in writing Destination Line"}));
    EXPECT_FALSE(std::filesystem::exists(destination));
    EXPECT_EQ(engine_test::leftovers(destination), 0);
    EXPECT_EQ(host.calls.back(), "clear");
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), std::string("progress 4/10")), 1);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), std::string("progress 5/10")), 0);
}

// A host that asks to stop once `stop_after` lines are shown, and counts what it was told.
struct StoppingHost final : Host {
    int stop_after = 0;
    int progress_calls = 0, messages = 0;
    void message_box(std::string_view, std::string_view, MessageIcon) override { ++messages; }
    void clear_status_area() override {}
    void show_progress(int, int) override { ++progress_calls; }
    // With stop_after 0 the stop is asked for before any line is shown.
    bool stop_requested() override { return progress_calls >= stop_after; }
};

// A stop asked for between lines ends the job quietly after the lines in flight; the
// destination keeps its old bytes and no temporary file is left. On one thread the stop comes
// after five lines; with helpers, whose pace no test controls, it is asked for from the start.
TEST(StoppedJob, LeavesTheOldDestinationAndNoMessage) {
    // 3000 rows are far more than a stopped run reaches, which the upper bound on progress calls
    // checks.
    constexpr int kHeight = 3000;
    const std::string source = flat_source("stop_src.tga", 64, kHeight, 7);
    struct Case {
        unsigned threads;
        int stop_after;
    };
    for (const Case c : {Case{1u, 5}, Case{4u, 0}}) {
        SCOPED_TRACE(c.threads);
        const unsigned threads = c.threads;
        const std::string destination = engine_test::scratch_path("stop_dest.tga");
        const Bytes old_bytes{'o', 'l', 'd'};
        // write_file and scratch_path build the same path from the same name, so this fills the
        // file the job will target.
        engine_test::write_file("stop_dest.tga", old_bytes);
        StoppingHost host;
        host.stop_after = c.stop_after;
        Settings settings;
        settings.destination_is_targa = 1;
        EngineState engine;
        engine.worker_threads = threads;
        seed_random(engine.random, kStartSeed);
        // The two remaining paths are left empty.
        JobPaths paths{source, destination, {}, {}};
        EXPECT_EQ(run_job(host, settings, engine, paths), 0);
        EXPECT_EQ(host.messages, 0);
        // At least stop_after lines were shown before the stop took effect, and fewer than all of
        // them.
        EXPECT_GE(host.progress_calls, host.stop_after);
        EXPECT_LT(host.progress_calls, kHeight);
        // The three old bytes survive, so a stopped job leaves the destination as it was.
        EXPECT_EQ(engine_test::read_file(destination), old_bytes);
        EXPECT_EQ(engine_test::leftovers(destination), 0);
    }
}

TEST_F(JobTest, FilterChangesNothingOnABmpSource) {
    std::vector<Bytes> rows(4, Bytes(48, 0));
    // Rows 1 and 2 alternate white (15) and grey (7) from x 10 to 29, giving the filter edges to
    // act on.
    for (int x = 10; x < 30; ++x) rows[1][x] = rows[2][x] = static_cast<uint8_t>(x % 2 ? 15 : 7);
    const std::string source = drawing_source("filter_src.bmp", rows);
    const std::string plain = engine_test::scratch_path("plain.bmp");
    const std::string filtered = engine_test::scratch_path("filtered.bmp");
    ASSERT_EQ(run(source, plain), 1);
    // Reseeding makes the second run draw the same random values, so any difference could only
    // come from the filter.
    seed_random(engine.random, kStartSeed);
    settings.filter = 1;
    ASSERT_EQ(run(source, filtered), 1);
    EXPECT_EQ(engine_test::read_file(plain), engine_test::read_file(filtered));
}

TEST_F(JobTest, GuideMarksOnTheFirstLines) {
    settings.guide_dots = 1;
    settings.pixel_density = 99;
    const std::string destination = engine_test::scratch_path("guides.tga");
    ASSERT_EQ(run(flat_source("guides_src.tga", 200, 12, 0), destination), 1);
    const std::vector<Bytes> rows = targa_rows(engine_test::read_file(destination), 200, 12);
    for (int y = 0; y < 12; ++y) {
        // Marks at 100 + 30 - 60 = 70..79 and 130..139 on lines 0-9.
        const bool marked = y < 10;
        EXPECT_EQ(std::count(rows[y].begin() + 70, rows[y].begin() + 80, 0) == 10, marked) << y;
        EXPECT_EQ(std::count(rows[y].begin() + 130, rows[y].begin() + 140, 0) == 10, marked) << y;
    }
}

TEST_F(JobTest, RandomColorJobDrawsThePaletteThenTheDots) {
    settings.output_style = kRandomColor;
    const std::string destination = engine_test::scratch_path("random.bmp");
    ASSERT_EQ(
        run(drawing_source("random_src.bmp", std::vector<Bytes>(2, Bytes(90, 0))), destination), 1);
    RandomGenerator expected{kStartSeed};
    // 256 values go to the random palette before the lines, then 59 per line.
    skip_random(expected, 256 + 2 * 59);
    EXPECT_EQ(engine.random.state, expected.state);
    const Bytes file = engine_test::read_file(destination);
    // 14 + 40 + 256 × 4 = 1078 bytes come before the pixels, and 90 one-byte pixels are padded to
    // 92 per row.
    ASSERT_EQ(file.size(), 1078u + 2 * 92);
    // Every dot uses one of the first 16 palette entries.
    EXPECT_LT(*std::max_element(file.begin() + 1078, file.end()), 16);
}

TEST_F(JobTest, CustomColorBandsFollowTheRowOrderOfTheTargaSource) {
    settings.output_style = kCustomColor;
    paths.color_file = engine_test::write_file(
        "ramp.klr",
        Bytes{'R', 'E', 'D', ' ', '0', ' ', '1', '0', '0', ' ', '0', ' ', '1', '0', '0'});
    for (const uint8_t descriptor : {uint8_t{0x00}, uint8_t{0x20}}) {
        const std::string destination = engine_test::scratch_path("ramp.tga");
        const std::string source =
            greyscale_source("ramp_src.tga", 30, std::vector<Bytes>(4, Bytes(30, 0)), descriptor);
        ASSERT_EQ(run(source, destination), 1);
        const Bytes file = engine_test::read_file(destination);
        // The destination copies the source's row-order bit.
        EXPECT_EQ(file[17], descriptor);
        const std::size_t map = 18 + 17;  // 256 entries of blue, green, red
        for (int entry = 1; entry < 256; ++entry)
            ASSERT_EQ(file[map + 3 * entry + 2], descriptor ? entry : 255 - entry) << entry;
        EXPECT_EQ(file[map + 2], 0);  // entry 0: the black background
    }
}

TEST_F(JobTest, ConvergingInvertsTheDepth) {
    // An all-255 source viewed cross-eyed is the flat far plane: the line repeats every 59.
    settings.converging = 1;
    const std::string destination = engine_test::scratch_path("converging.tga");
    ASSERT_EQ(run(flat_source("converging_src.tga", 150, 1, 255), destination), 1);
    const Bytes row = targa_rows(engine_test::read_file(destination), 150, 1)[0];
    for (int x = 59; x < 150; ++x) ASSERT_EQ(row[x], row[x - 59]);
}

TEST_F(JobTest, UnknownStylesAreRefusedBeforeAnyFileIsTouched) {
    settings.output_style = 3;
    const std::string destination = engine_test::scratch_path("unknown.tga");
    EXPECT_EQ(run(flat_source("unknown_src.tga", 40, 2), destination), 0);
    // Exactly one message, with no summary after it.
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(destination));
}

// Lines made by several threads give the same file, the same random state and the same host
// calls as one thread, also when the job stops in the middle of the rows read or written at once.
struct ThreadedJob {
    testing::RecordingHost host;
    Bytes file;
    uint32_t random_state = 0;
    int16_t result = 0;
};

ThreadedJob run_with_threads(unsigned threads, const Settings& settings, const std::string& source,
                             const std::string& destination, rlim_t size_limit = RLIM_INFINITY) {
    ThreadedJob out;
    EngineState engine;
    engine.worker_threads = threads;
    seed_random(engine.random, kStartSeed);
    JobPaths paths;
    paths.source = source;
    // Written through its descriptor, so that a job that stops leaves the lines it wrote.
    const int descriptor =
        ::open(destination.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // On Linux /proc/self/fd/N names the open descriptor, so the job's path reaches the file
    // opened here.
    paths.destination = "/proc/self/fd/" + std::to_string(descriptor);
    // The colour file and the background are supplied in every case, so the custom-colour and
    // Dual-Image cases find their inputs.
    paths.color_file = engine_test::write_file(
        "threads.klr",
        Bytes{'R', 'E', 'D', ' ', '0', ' ', '1', '0', '0', ' ', '0', ' ', '1', '0', '0'});
    engine_test::TargaFixture background{
        engine_test::targa_header(kTargaGreyscale, 23, 5, 8), {}, {}, {}};
    // Background pixels step by 11, wrapping modulo 256, so neighbouring pixels differ.
    for (int i = 0; i < 23 * 5; ++i) background.pixels.push_back(static_cast<uint8_t>(i * 11));
    paths.background =
        engine_test::write_file("threads_background.tga", engine_test::make_targa(background));
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    // As in the full-disk test, SIGXFSZ is ignored so that a write over size_limit returns an
    // error; limit and handler are restored after the run.
    auto* old_handler = signal(SIGXFSZ, SIG_IGN);
    rlimit limited{size_limit, old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limited);
    out.result = run_job(out.host, settings, engine, paths);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, old_handler);
    ::close(descriptor);
    out.file = engine_test::read_file(destination);
    out.random_state = engine.random.state;
    return out;
}

// The job's lines as a line-by-line loop makes them, from the depth rows: each line's bytes and
// the random state after it.
struct ReferenceLines {
    std::vector<Bytes> rows;
    std::vector<uint32_t> state_after;
};

ReferenceLines reference_lines(const Settings& settings, const std::vector<Bytes>& depth_rows,
                               int width) {
    const int height = static_cast<int>(depth_rows.size());
    const ShiftTable shifts = build_shift_table(settings);
    const LineParams params = make_line_params(settings, shifts, width, height);
    LineWorkspace workspace;
    prepare_line_workspace(workspace, width, settings.pattern_width);
    RandomGenerator random{kStartSeed};
    if (settings.output_style == kRandomColor) skip_random(random, 256);  // the colour set-up
    ReferenceLines out;
    const int P = settings.pattern_width;
    std::vector<int16_t> depth(width + P), line(width);
    std::vector<int32_t> dots(width);
    for (int y = 0; y < height; ++y) {
        // The depth line is the row with P/2 copies of its first pixel on the left and P - P/2
        // copies of its last pixel on the right; for a P of 59 that is 29 and 30.
        std::fill(depth.begin(), depth.begin() + P / 2, depth_rows[y][0]);
        for (int x = 0; x < width; ++x) depth[P / 2 + x] = depth_rows[y][x];
        for (int x = P / 2 + width; x < width + P; ++x) depth[x] = depth[P / 2 + width - 1];
        // Filtering comes before inversion, and the reference must keep that order for its lines
        // to match the job's.
        if (settings.filter) filter_depth_line(depth, width + P);
        if (settings.converging) invert_depth_line(depth, width + P);
        generate_line(params, depth, y, random, workspace, dots, line);
        // Guide dots go over the first guide_dot_count(height) lines only, after the line is
        // generated, and take no random generator.
        if (settings.guide_dots && y < guide_dot_count(height))
            draw_guide_dots(line, width, P, guide_dot_count(height));
        out.rows.emplace_back(line.begin(), line.end());
        // The state after each line lets a stopped job be checked against the line on which it
        // stopped.
        out.state_after.push_back(random.state);
    }
    return out;
}

TEST(ThreadedJob, SameOutputWhateverTheNumberOfThreads) {
    // 1000-pixel lines, with four threads: 128 in flight, read 16 at a time, and written at least
    // 132 at a time into 392 row places, so every place is used twice over or more.
    constexpr int kWidth = 1000;
    // About 40 of every 97 pixels get depth (x + y) % 256 and the rest 0, so lines vary in both
    // directions.
    std::vector<Bytes> rows(1100, Bytes(kWidth, 0));
    for (int y = 0; y < 1100; ++y)
        for (int x = 0; x < kWidth; ++x)
            rows[y][x] = static_cast<uint8_t>((x * 7 + y * 3) % 97 < 40 ? (x + y) % 256 : 0);
    const std::string source = greyscale_source("threads_src.tga", kWidth, rows);
    // The short source's header claims 1100 rows but holds only 300.
    engine_test::TargaFixture truncated;
    truncated.header = engine_test::targa_header(kTargaGreyscale, kWidth, 1100, 8);
    for (int y = 0; y < 300; ++y)
        truncated.pixels.insert(truncated.pixels.end(), rows[y].begin(), rows[y].end());
    const std::string short_source =
        engine_test::write_file("threads_short.tga", engine_test::make_targa(truncated));

    struct Case {
        int16_t style;
        bool extras;  // converging, filter and guide dots
        bool short_source;
        rlim_t limit;
    };
    const Case cases[] = {
        {kBlackWhite, false, false, RLIM_INFINITY},
        {kRandomColor, true, false, RLIM_INFINITY},
        {kCustomColor, true, false, RLIM_INFINITY},
        {kBlackWhite, true, true, RLIM_INFINITY},  // the source ends inside a chunk read
        {kRandomColor, false, false, 18 + 17 + 48 + kWidth * 270},  // the disk fills after line 269
        {kRandomColor, false, false, 18 + 17 + 48 + kWidth * 270 + 50},  // and inside line 270
        {kDualImage, true, false, RLIM_INFINITY},
        {kDualImage, false, true, RLIM_INFINITY},
        {kDualImage, false, false, 18 + 17 + kWidth * 270 + 50},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.output_style = c.style;
        settings.destination_is_targa = 1;
        // Converging, filter and guide dots are switched on or off together.
        settings.converging = settings.filter = settings.guide_dots = c.extras;
        const std::string& src = c.short_source ? short_source : source;
        const ThreadedJob one =
            run_with_threads(1, settings, src, engine_test::scratch_path("one.tga"), c.limit);
        const ThreadedJob four =
            run_with_threads(4, settings, src, engine_test::scratch_path("four.tga"), c.limit);
        EXPECT_EQ(four.result, one.result) << c.style;
        EXPECT_EQ(four.host.calls, one.host.calls) << c.style;
        EXPECT_EQ(four.random_state, one.random_state) << c.style;
        // EXPECT_TRUE is used so that a mismatch does not print two files of over a megabyte.
        EXPECT_TRUE(four.file == one.file) << c.style;

        // Both are what a line-by-line loop gives, up to where the job stopped (Dual-Image lines
        // draw no random numbers).
        const std::size_t pixels_at = 18 + 17 + 3 * std::size_t(engine_test::u16_at(one.file, 5));
        // Only whole lines count, so the 50 bytes of a line cut short by the limit are dropped.
        const std::size_t lines_written = (one.file.size() - pixels_at) / kWidth;
        ASSERT_GT(lines_written, 250u) << c.style;
        if (c.style == kDualImage) {
            EXPECT_EQ(one.random_state, uint32_t{kStartSeed});
        } else {
            const ReferenceLines reference = reference_lines(settings, rows, kWidth);
            for (std::size_t y = 0; y < lines_written; ++y)
                ASSERT_TRUE(std::equal(reference.rows[y].begin(), reference.rows[y].end(),
                                       one.file.begin() + pixels_at + kWidth * y))
                    << c.style << " line " << y;
            // When a write fails, the failed line was already made and drew its random values, so
            // the state to match is the one after line lines_written: 270 lines on disk give
            // state_after[270].
            const std::size_t lines_made =
                c.limit == RLIM_INFINITY ? lines_written : lines_written + 1;
            EXPECT_EQ(one.random_state, reference.state_after[lines_made - 1]) << c.style;
        }
        // Expected calls: a clear, one progress call per written line out of 1100, any read or
        // write messages, then a closing clear.
        std::vector<std::string> calls{"clear"};
        for (std::size_t y = 0; y < lines_written; ++y)
            calls.push_back("progress " + std::to_string(y) + "/1100");
        // A short source gives only the read message, as in the single-thread test of an
        // unreadable line.
        if (c.short_source) calls.push_back("message Unable to read source image line");
        if (c.limit != RLIM_INFINITY) {
            calls.push_back("message Unable to write destination image line");
            calls.push_back("message Error in writing Destination Line");
        }
        calls.push_back("clear");
        EXPECT_EQ(one.host.calls, calls) << c.style;
    }
}

TEST(ThreadedJob, PicturesSmallerThanOneReadGiveEveryThreadLittleOrNothing) {
    // A line, a few lines, and one line more than a read of rows; BMP rows of 1 bit are padded.
    for (const int height : {1, 3, 33}) {
        for (const int width : {1, 9}) {
            std::vector<Bytes> rows(height, Bytes(width, 0));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    rows[y][x] = static_cast<uint8_t>((x * 40 + y * 9) % 256);
            const std::string source = greyscale_source("tiny_src.tga", width, rows);
            Settings settings;
            // The size check below shows that default settings write a BMP of 1-bit rows; the .bmp
            // names only keep the scratch paths apart.
            const ThreadedJob one =
                run_with_threads(1, settings, source, engine_test::scratch_path("tiny1.bmp"));
            const ThreadedJob eight =
                run_with_threads(8, settings, source, engine_test::scratch_path("tiny8.bmp"));
            EXPECT_EQ(one.result, 1) << width << 'x' << height;
            EXPECT_EQ(eight.host.calls, one.host.calls) << width << 'x' << height;
            EXPECT_EQ(eight.random_state, one.random_state) << width << 'x' << height;
            EXPECT_TRUE(eight.file == one.file) << width << 'x' << height;
            // 62 bytes of headers and a two-entry palette, then each row of 1 or 9 one-bit pixels
            // padded to 4 bytes.
            EXPECT_EQ(one.file.size(), 62u + 4u * height) << width << 'x' << height;
        }
    }
}

}  // namespace
}  // namespace engine
