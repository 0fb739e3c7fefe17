// Animations through tervix-batch as a user runs it: sequences of small frames built here, made
// into numbered pictures, GIFs and (through a stand-in ffmpeg) videos, and compared with the
// single runs on each frame.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animation/gif_sink.h"
#include "batch/batch_run.h"
#include "engine/job.h"
#include "engine/picture.h"
#include "engine/worker_pool.h"
#include "image_test_support.h"

namespace animation {
namespace {

namespace fs = std::filesystem;
using engine_test::Bytes;
using engine_test::disc_targa;
using engine_test::read_file;

// A folder of its own for each test and process, so that what a run leaves behind can be listed.
struct Scratch {
    std::string dir;
    // The folder name joins the test temp folder, the process id and the test's name, so tests run
    // in parallel processes never share a folder. Anything left under the same name by an earlier
    // run is removed first.
    Scratch() {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = ::testing::TempDir() + "anim_" + std::to_string(::getpid()) + "_" + test->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Removes the folder with everything any run wrote into it.
    ~Scratch() { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Sorted file names without their folder. The directory iterator's order is unspecified, so
    // sorting lets the tests compare whole lists.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(dir))
            all.push_back(entry.path().filename());
        std::sort(all.begin(), all.end());
        return all;
    }
};

void write_bytes(const std::string& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The same disc as a grey PNG (rows in the Targa file's order, which shows the disc either way).
void write_disc_png(const std::string& path, int width, int height, int frame) {
    // Every byte after the Targa header becomes one 16-bit sample of the PNG, in file order.
    const Bytes targa = disc_targa(width, height, frame);
    std::vector<uint16_t> samples;
    for (std::size_t i = engine::kTargaHeaderSize; i < targa.size(); ++i)
        samples.push_back(targa[i]);
    engine::PngFormat format;
    format.width = uint32_t(width);
    format.height = uint32_t(height);
    std::string problem;
    ASSERT_TRUE(engine::write_png_picture(path, format, samples, problem)) << problem;
}

// A 16-colour BMP with a raised bar that moves down with `frame`.
Bytes bar_bmp(int width, int height, int frame) {
    engine_test::BmpFixture bmp;
    bmp.width = width;
    bmp.height = height;
    bmp.palette = engine_test::standard_16_palette();
    for (int y = 0; y < height; ++y)
        bmp.rows.push_back(std::vector<uint8_t>(width, y / 4 == frame ? 15 : 0));
    return engine_test::make_bmp(bmp);
}

// A greyscale Targa background: stripes that differ with `frame`.
Bytes stripes_targa(int width, int height, int frame) {
    engine_test::TargaFixture targa;
    targa.header =
        engine_test::targa_header(engine::kTargaGreyscale, uint16_t(width), uint16_t(height), 8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            targa.pixels.push_back(uint8_t((x * 37 + y * 11 + frame * 50) % 256));
    return engine_test::make_targa(targa);
}

struct BatchResult {
    int status;
    std::string err;
};

// Runs the batch command in-process with standard output and error captured in memory. Only the
// exit status and the error text are kept.
BatchResult run(std::vector<std::string> args, bool terminal = false) {
    // The views point into `args`, which is owned by this call and outlives `run_batch`.
    const std::vector<std::string_view> views(args.begin(), args.end());
    char* out_text = nullptr;
    char* err_text = nullptr;
    std::size_t out_size = 0, err_size = 0;
    std::FILE* out = open_memstream(&out_text, &out_size);
    std::FILE* err = open_memstream(&err_text, &err_size);
    const int status = batch::run_batch(views, out, err, terminal);
    // Closing the memory streams sets `err_text` and `err_size` to the final contents, so this
    // must come before they are read.
    std::fclose(out);
    std::fclose(err);
    BatchResult result{status, std::string(err_text, err_size)};
    std::free(out_text);
    std::free(err_text);
    return result;
}

TEST(Animation, EveryFrameOfASequenceIsTheSingleRunOnThatFrame) {
    struct Case {
        const char* what;
        std::vector<std::string> options;
        std::string source, destination;  // numbered names in the scratch folder
        int first;
    };
    // In the options, "BG" becomes the numbered background pattern for the sequence run (and frame
    // k's background for a single run), and "ONE" becomes the one shared background file.
    const Case cases[] = {
        {"B&W Targa", {}, "d_%02d.tga", "o_%02d.tga", 0},
        {"Random BMP from 1", {"--style", "random", "--seed", "7"}, "b%d.bmp", "o%d.bmp", 1},
        {"Dual, background per frame",
         {"--style", "dual", "--background", "BG"},
         "d_%02d.tga",
         "o_%02d.tga",
         0},
        {"Dual, one background",
         {"--style", "dual", "--background", "ONE"},
         "d_%02d.tga",
         "o_%02d.tga",
         0},
        {"PNG frames to PNG", {"--style", "random"}, "p%03d.png", "o%03d.png", 0},
        {"Targa frames to PNG", {}, "d_%02d.tga", "o_%02d.png", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        const int frames = 5;
        // Five frames numbered from c.first, with a background of the same number for each one.
        for (int k = 0; k < frames; ++k) {
            char name[64];
            std::snprintf(name, sizeof name, c.source.c_str(), c.first + k);
            if (c.source.ends_with(".png"))
                write_disc_png(scratch.path(name), 96, 40, k);
            else
                write_bytes(scratch.path(name), c.source.ends_with(".bmp") ? bar_bmp(72, 24, k)
                                                                           : disc_targa(96, 40, k));
            std::snprintf(name, sizeof name, "bg_%02d.tga", c.first + k);
            write_bytes(scratch.path(name), stripes_targa(24, 8, k));
        }
        // The one background differs in size and stripes from the per-frame ones.
        write_bytes(scratch.path("one.tga"), stripes_targa(30, 5, 9));
        std::vector<std::string> args;
        for (const std::string& option : c.options)
            args.push_back(option == "BG"    ? scratch.path("bg_%02d.tga")
                           : option == "ONE" ? scratch.path("one.tga")
                                             : option);
        // The sequence run: the options, then the numbered source and destination patterns.
        std::vector<std::string> sequence = args;
        sequence.insert(sequence.end(), {scratch.path(c.source), scratch.path(c.destination)});
        const BatchResult made = run(sequence);
        ASSERT_EQ(made.status, 0) << made.err;

        for (int k = 0; k < frames; ++k) {
            char source[64], destination[64], background[64];
            std::snprintf(source, sizeof source, c.source.c_str(), c.first + k);
            std::snprintf(destination, sizeof destination, c.destination.c_str(), c.first + k);
            std::snprintf(background, sizeof background, "bg_%02d.tga", c.first + k);
            // The single run keeps the destination's extension: "o_%02d.png" gives "single.png",
            // so both outputs are of the same kind.
            const std::string single =
                scratch.path("single" + c.destination.substr(c.destination.size() - 4));
            std::vector<std::string> alone;
            for (const std::string& option : c.options)
                alone.push_back(option == "BG"    ? scratch.path(background)
                                : option == "ONE" ? scratch.path("one.tga")
                                                  : option);
            alone.insert(alone.end(), {scratch.path(source), single});
            // Each frame is run alone with its own source and, in the "BG" case, its own
            // background.
            ASSERT_EQ(run(alone).status, 0);
            // The frame the sequence made must match the single run byte for byte.
            EXPECT_EQ(read_file(scratch.path(destination)), read_file(single)) << "frame " << k;
        }
    }
}

TEST(Animation, FreshDotsGoOnFromWhereTheFrameBeforeLeftTheRandomSequence) {
    Scratch scratch;
    for (int k = 0; k < 3; ++k)
        write_bytes(scratch.path("d" + std::to_string(k) + ".tga"), disc_targa(80, 30, k));
    ASSERT_EQ(
        run({"--style", "random", "--fresh-dots", scratch.path("d%d.tga"), scratch.path("o%d.tga")})
            .status,
        0);

    // The same frames made one after the other by jobs that share the engine's state, as
    // pressing Generate on each in turn would make them.
    engine::EngineState engine;
    // The jobs share one engine state seeded once, so the random sequence carries on from one job
    // to the next.
    engine::seed_random(engine.random, engine::kStartSeed);
    engine::Settings settings;
    settings.output_style = engine::kRandomColor;
    settings.destination_is_targa = 1;
    // Each job overwrites chained.tga, so it is compared right after the job that wrote it.
    for (int k = 0; k < 3; ++k) {
        engine::testing::RecordingHost host;
        engine::JobPaths paths;
        paths.source = scratch.path("d" + std::to_string(k) + ".tga");
        paths.destination = scratch.path("chained.tga");
        ASSERT_EQ(engine::run_job(host, settings, engine, paths), 1);
        EXPECT_EQ(read_file(scratch.path("o" + std::to_string(k) + ".tga")),
                  read_file(paths.destination))
            << k;
    }
    // Unlike coherent dots, the second frame is not its single run.
    ASSERT_EQ(run({"--style", "random", scratch.path("d1.tga"), scratch.path("single.tga")}).status,
              0);
    // Run alone, frame 1 restarts the random sequence and so differs from the frame the sequence
    // made.
    EXPECT_NE(read_file(scratch.path("o1.tga")), read_file(scratch.path("single.tga")));
}

// The frames are made by the engine's worker pool, and each frame's own stages share it: the
// files are the same whatever the budget and however many threads fail to start, with coherent
// or fresh dots.
TEST(Animation, FramesAreTheSameWhateverTheBudgetAndTheThreadsThatFailToStart) {
    Scratch scratch;
    const int frames = 12;
    for (int k = 0; k < frames; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "p%02d.png", k);
        write_disc_png(scratch.path(name), 300, 120, k);
    }
    const struct {
        unsigned budget, failing;
    } cases[] = {{1, 0}, {3, 0}, {8, 0}, {4, 2}, {8, 7}, {8, 1u << 30}};
    for (const bool fresh : {false, true}) {
        // The first case's files become the reference for the other cases with the same dot
        // setting.
        std::vector<Bytes> reference;
        for (const auto& c : cases) {
            SCOPED_TRACE("budget " + std::to_string(c.budget) + ", failing " +
                         std::to_string(c.failing) + (fresh ? ", fresh dots" : ""));
            engine::set_thread_budget(c.budget);
            engine::fail_thread_starts(c.failing);
            std::vector<std::string> args{"--style", "random"};
            if (fresh) args.push_back("--fresh-dots");
            args.insert(args.end(), {scratch.path("p%02d.png"), scratch.path("o%02d.png")});
            const BatchResult made = run(args);
            // The process-wide settings are restored before any assertion can end the test, so
            // later tests never inherit them.
            engine::fail_thread_starts(0);
            engine::set_thread_budget(0);
            ASSERT_EQ(made.status, 0) << made.err;
            std::vector<Bytes> outputs;
            for (int k = 0; k < frames; ++k) {
                char name[32];
                std::snprintf(name, sizeof name, "o%02d.png", k);
                outputs.push_back(read_file(scratch.path(name)));
            }
            if (reference.empty())
                reference = outputs;
            else
                EXPECT_TRUE(outputs == reference);
        }
    }
}

// Lets unique_ptr close the GIF when an ASSERT leaves the test early.
struct GifDeleter {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

TEST(Animation, GifHoldsEveryFrameAtItsSizeAndTimingLoopingForEver) {
    Scratch scratch;
    const int frames = 12;
    for (int k = 0; k < frames; ++k)
        write_bytes(scratch.path("d" + std::to_string(k) + ".tga"), disc_targa(64, 20, k));
    ASSERT_EQ(
        run({"--style", "random", "--fps", "12", scratch.path("d%d.tga"), scratch.path("a.gif")})
            .status,
        0);

    int error = 0;
    std::unique_ptr<GifFileType, GifDeleter> gif(
        DGifOpenFileName(scratch.path("a.gif").c_str(), &error));
    ASSERT_TRUE(gif);
    // Reads every frame into SavedImages, together with its extension blocks.
    ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK);
    EXPECT_EQ(gif->SWidth, 64);
    EXPECT_EQ(gif->SHeight, 20);
    ASSERT_EQ(gif->ImageCount, frames);
    int total_delay = 0;
    for (int k = 0; k < frames; ++k) {
        GraphicsControlBlock control{};
        ASSERT_EQ(DGifSavedExtensionToGCB(gif.get(), k, &control), GIF_OK);
        // GIF delays are in hundredths of a second: at 12 frames per second, four frames of 9 and
        // eight of 8 make 36 + 64 = 100.
        EXPECT_TRUE(control.DelayTime == 8 || control.DelayTime == 9) << control.DelayTime;
        total_delay += control.DelayTime;

        // The frame shows the single run's picture, colour for colour.
        ASSERT_EQ(run({"--style", "random", scratch.path("d" + std::to_string(k) + ".tga"),
                       scratch.path("s.tga")})
                      .status,
                  0);
        engine::Picture single;
        std::string problem;
        ASSERT_TRUE(engine::read_picture(scratch.path("s.tga"), single, problem)) << problem;
        std::vector<uint8_t> expected;
        picture_rgb(single, expected);
        const SavedImage& image = gif->SavedImages[k];
        // A frame's own colour map takes precedence, and the global map applies otherwise.
        const ColorMapObject* map =
            image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
        std::vector<uint8_t> shown;
        // Reads 64 x 20 indices, which takes the frame to cover the whole 64 x 20 screen.
        for (int i = 0; i < 64 * 20; ++i) {
            const GifColorType color = map->Colors[image.RasterBits[i]];
            shown.insert(shown.end(), {color.Red, color.Green, color.Blue});
        }
        EXPECT_EQ(shown, expected) << "frame " << k;
    }
    EXPECT_EQ(total_delay, 100);  // 12 frames at 12 per second: one second
    // The loop: an application block "NETSCAPE2.0" with a repeat count of 0, before the frames.
    const Bytes bytes = read_file(scratch.path("a.gif"));
    const std::string text(bytes.begin(), bytes.end());
    // The four bytes that follow the 11-character identifier are compared.
    const std::size_t loop = text.find("NETSCAPE2.0");
    ASSERT_NE(loop, std::string::npos);
    EXPECT_EQ(text.substr(loop + 11, 4), std::string("\x03\x01\x00\x00", 4));
}

// The colours a GIF frame shows, red, green and blue per pixel.
std::vector<uint8_t> gif_frame_rgb(const GifFileType& gif, int k) {
    // The same lookup as in the test above, for a frame that covers the whole screen.
    const SavedImage& image = gif.SavedImages[k];
    const ColorMapObject* map = image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif.SColorMap;
    std::vector<uint8_t> shown;
    for (int i = 0; i < gif.SWidth * gif.SHeight; ++i) {
        const GifColorType color = map->Colors[image.RasterBits[i]];
        shown.insert(shown.end(), {color.Red, color.Green, color.Blue});
    }
    return shown;
}

// Frames over a true-colour texture have more colours than a GIF frame holds; their palettes
// keep every channel within a level of the single runs' pictures on average.
TEST(Animation, GifOfTrueColourFramesKeepsTheirColoursClose) {
    Scratch scratch;
    const int frames = 3;
    for (int k = 0; k < frames; ++k)
        write_bytes(scratch.path("d" + std::to_string(k) + ".tga"), disc_targa(200, 90, k));
    // The marble texture gives the dual style more colours than one GIF palette can hold.
    const std::string marble = TERVIX_SAMPLES_DIR "/marble.tga";
    const BatchResult made = run({"--style", "dual", "--background", marble,
                                  scratch.path("d%d.tga"), scratch.path("a.gif")});
    ASSERT_EQ(made.status, 0) << made.err;
    int error = 0;
    std::unique_ptr<GifFileType, GifDeleter> gif(
        DGifOpenFileName(scratch.path("a.gif").c_str(), &error));
    ASSERT_TRUE(gif);
    ASSERT_EQ(DGifSlurp(gif.get()), GIF_OK);
    ASSERT_EQ(gif->ImageCount, frames);
    for (int k = 0; k < frames; ++k) {
        ASSERT_EQ(run({"--style", "dual", "--background", marble,
                       scratch.path("d" + std::to_string(k) + ".tga"), scratch.path("s.tga")})
                      .status,
                  0);
        engine::Picture single;
        std::string problem;
        ASSERT_TRUE(engine::read_picture(scratch.path("s.tga"), single, problem)) << problem;
        std::vector<uint8_t> expected;
        picture_rgb(single, expected);
        std::vector<uint32_t> colors;
        for (std::size_t i = 0; i < expected.size(); i += 3)
            colors.push_back(uint32_t(expected[i]) << 16 | expected[i + 1] << 8 | expected[i + 2]);
        std::sort(colors.begin(), colors.end());
        // Makes sure the frame really needs more colours than kMaxPaletteColors, so the closeness
        // checked below comes from a reduced palette.
        ASSERT_GT(std::unique(colors.begin(), colors.end()) - colors.begin(), kMaxPaletteColors);

        const std::vector<uint8_t> shown = gif_frame_rgb(*gif, k);
        ASSERT_EQ(shown.size(), expected.size());
        double total = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) total += std::abs(shown[i] - expected[i]);
        // The mean absolute difference over every channel of every pixel must stay below one
        // level.
        EXPECT_LT(total / double(shown.size()), 1.0) << "frame " << k;
    }
}

TEST(Animation, GifDelaysKeepTheFrameRateOnAverage) {
    // For each rate, one second holds fps frames, so their delays must add up to 100 hundredths.
    // At 7 fps that is about 14.3 each, split into whole numbers.
    for (const int fps : {1, 7, 12, 24, 30, 50}) {
        int total = 0;
        for (int k = 0; k < fps; ++k) {
            const int delay = gif_frame_delay(k, fps);
            EXPECT_GE(delay, 2) << fps;
            total += delay;
        }
        EXPECT_EQ(total, 100) << fps;
    }
}

// A stand-in ffmpeg that records its arguments and the bytes it was given, and makes its output.
void write_fake_ffmpeg(const std::string& dir, int exit_status) {
    const std::string path = dir + "/ffmpeg";
    // The script writes one argument per line, counts the bytes on its standard input, and writes
    // "video" into its last argument with any "file:" prefix removed. It then exits with the given
    // status.
    std::ofstream(path) << "#!/bin/sh\n"
                        << "printf '%s\\n' \"$@\" > '" << dir << "/args.txt'\n"
                        << "wc -c | tr -d ' ' > '" << dir << "/input_bytes.txt'\n"
                        << "for last; do :; done\n"
                        << "last=${last#file:}\n"
                        << "echo video > \"$last\"\n"
                        << "exit " << exit_status << "\n";
    ::chmod(path.c_str(), 0755);
}

struct PathSetting {
    // The old PATH is saved by this member initialiser before the constructor body replaces it,
    // and restored when the object goes out of scope.
    std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    explicit PathSetting(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }
    ~PathSetting() { ::setenv("PATH", saved.c_str(), 1); }
};

std::string read_text(const std::string& path) {
    const Bytes bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST(Animation, VideoIsMadeByFfmpegFedRawFramesThroughAPipe) {
    Scratch scratch;
    const std::string tools = scratch.path("tools");
    fs::create_directories(tools);
    for (int k = 0; k < 4; ++k)
        write_bytes(scratch.path("d" + std::to_string(k) + ".tga"), disc_targa(41, 17, k));
    write_fake_ffmpeg(tools, 0);
    {
        // The tools folder comes first on PATH, so the batch run finds the script as ffmpeg.
        PathSetting path(tools + ":/usr/bin:/bin");
        const BatchResult made =
            run({"--fps", "24", scratch.path("d%d.tga"), scratch.path("v.mp4")});
        ASSERT_EQ(made.status, 0) << made.err;
    }
    EXPECT_EQ(read_text(scratch.path("v.mp4")), "video\n");
    // Four frames of 41 x 17 pixels at three bytes each make 4 x 2091 = 8364 bytes.
    EXPECT_EQ(read_text(tools + "/input_bytes.txt"), std::to_string(4 * 41 * 17 * 3) + "\n");
    const std::string args = read_text(tools + "/args.txt");
    // Each option and its value sit on adjacent lines of args.txt, so every pair must appear
    // together.
    for (const char* expected : {"-f\nrawvideo\n", "-pix_fmt\nrgb24\n", "-video_size\n41x17\n",
                                 "-framerate\n24\n", "-i\npipe:0\n", "-f\nmp4\n"})
        EXPECT_NE(args.find(expected), std::string::npos) << expected;

    // A program that fails leaves no video, and one that is missing says how to install it.
    write_fake_ffmpeg(tools, 1);
    {
        PathSetting path(tools + ":/usr/bin:/bin");
        // The script now exits with 1, which the run must report as a failure.
        const BatchResult failed = run({scratch.path("d%d.tga"), scratch.path("w.webm")});
        EXPECT_EQ(failed.status, 1);
        EXPECT_NE(failed.err.find("exit status 1"), std::string::npos) << failed.err;
    }
    {
        // PATH names only a folder that does not exist, so no ffmpeg can be found.
        PathSetting path(scratch.path("nothing"));
        const BatchResult missing = run({scratch.path("d%d.tga"), scratch.path("w.mkv")});
        EXPECT_EQ(missing.status, 1);
        EXPECT_NE(missing.err.find("apt-get install ffmpeg"), std::string::npos) << missing.err;
    }
    // After all three runs only the frames, the tools folder and the first video remain: the
    // failed runs leave neither a video nor other files.
    for (const std::string& name : scratch.names())
        EXPECT_TRUE(name.starts_with("d") || name == "tools" || name == "v.mp4") << name;
}

// Collects everything the command prints on standard output. It returns an empty string when popen
// fails.
std::string command_output(const std::string& command) {
    std::string text;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        for (int c; (c = std::fgetc(pipe)) != EOF;) text += char(c);
        ::pclose(pipe);
    }
    return text;
}

// With the real ffmpeg installed: every kind of video holds every frame at the frames' size
// (padded to even for the 4:2:0 kinds) and rate, even under a name with a colon, and the
// lossless one shows the single runs' pictures exactly.
TEST(Animation, RealFfmpegMakesVideosOfEveryFrame) {
    // The test is skipped unless both ffmpeg and ffprobe are on PATH.
    if (std::system("command -v ffmpeg >/dev/null 2>&1 && command -v ffprobe >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "ffmpeg is not installed";
    Scratch scratch;
    const int frames = 5;
    for (int k = 0; k < frames; ++k)
        write_bytes(scratch.path("d" + std::to_string(k) + ".tga"), disc_targa(41, 17, k));
    struct Case {
        const char* name;
        const char* stream;
    };
    // The mkv keeps 41 x 17, while the mp4 and webm are padded to 42 x 18. "a:b.mp4" is probed
    // through the "file:" prefix, so ffprobe reads the colon as part of a file name.
    for (const Case c : {Case{"v.mkv", "width=41|height=17|r_frame_rate=24/1|nb_read_frames=5"},
                         Case{"a:b.mp4", "width=42|height=18|r_frame_rate=24/1|nb_read_frames=5"},
                         Case{"v.webm", "width=42|height=18|r_frame_rate=24/1|nb_read_frames=5"}}) {
        const BatchResult made =
            run({"--fps", "24", scratch.path("d%d.tga"), scratch.path(c.name)});
        ASSERT_EQ(made.status, 0) << c.name << ": " << made.err;
        const std::string probe = command_output(
            "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
            "stream=width,height,r_frame_rate,nb_read_frames -of compact=p=0 'file:" +
            scratch.path(c.name) + "'");
        EXPECT_EQ(probe, std::string(c.stream) + "\n") << c.name;
    }
    const std::string raw = scratch.path("frames.rgb");
    // Decodes the mkv back to raw rgb24, and the size check expects 5 x 41 x 17 x 3 = 10455 bytes.
    ASSERT_EQ(std::system(("ffmpeg -v error -i '" + scratch.path("v.mkv") +
                           "' -f rawvideo -pix_fmt rgb24 '" + raw + "'")
                              .c_str()),
              0);
    const Bytes shown = read_file(raw);
    ASSERT_EQ(shown.size(), std::size_t(frames) * 41 * 17 * 3);
    for (int k = 0; k < frames; ++k) {
        ASSERT_EQ(
            run({scratch.path("d" + std::to_string(k) + ".tga"), scratch.path("s.tga")}).status, 0);
        engine::Picture single;
        std::string problem;
        ASSERT_TRUE(engine::read_picture(scratch.path("s.tga"), single, problem)) << problem;
        std::vector<uint8_t> expected;
        picture_rgb(single, expected);
        // Frame k starts at byte k x 2091 of the decoded stream.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(),
                               shown.begin() + std::ptrdiff_t(k * expected.size())))
            << "frame " << k;
    }
}

TEST(Animation, SequencesThatAreNotOneAnimationAreRefusedWithNothingMade) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, Bytes>> frames;
        std::vector<std::string> options;
        std::string message;
    };
    const Bytes tga = disc_targa(40, 10, 0);
    // Each case names the files it writes, the options added, and a piece of the expected message.
    const Case cases[] = {
        {"gap at the start", {{"f2.tga", tga}, {"f3.tga", tga}}, {}, "neither"},
        {"start number missing",
         {{"f0.tga", tga}, {"f1.tga", tga}},
         {"--start-number", "4"},
         "no frame"},
        {"mixed kinds", {{"f0.tga", tga}, {"f1.tga", bar_bmp(40, 10, 0)}}, {}, "one kind"},
        {"mixed sizes", {{"f0.tga", tga}, {"f1.tga", disc_targa(41, 10, 0)}}, {}, "one size"},
        {"unreadable frame", {{"f0.tga", tga}, {"f1.tga", Bytes(5, 1)}}, {}, "f1.tga: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is refused for both a numbered destination and a GIF.
        for (const std::string destination : {"o%d.tga", "a.gif"}) {
            Scratch scratch;
            for (const auto& [name, bytes] : c.frames) write_bytes(scratch.path(name), bytes);
            std::vector<std::string> args = c.options;
            args.insert(args.end(), {scratch.path("f%d.tga"), scratch.path(destination)});
            const BatchResult refused = run(args);
            EXPECT_EQ(refused.status, 1);
            EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
            // Only the source frames remain, so nothing was written before the refusal.
            EXPECT_EQ(scratch.names().size(), c.frames.size());
        }
    }
}

// A sequence stops at its first missing number; the frames after the gap are counted and named
// in a warning, and the run still succeeds with the frames before it.
TEST(Animation, AGapInTheSequenceIsNamedWithTheFramesLeftOut) {
    const Bytes tga = disc_targa(40, 10, 0);
    const struct {
        const char* what;
        std::vector<std::string> frames;
        const char* pattern;
        // A padded pattern matches only names of its width and kind: f01, f02 and f04 count, while
        // f5, f004, f04.bmp and g05 do not. The run stops after frame 2, and only f04 is counted
        // as left out.
        std::string warning;  // after the folder; "" for none
    } cases[] = {
        {"no gap", {"f0.tga", "f1.tga", "f2.tga"}, "f%d.tga", ""},
        {"three after the gap",
         {"f0.tga", "f1.tga", "f3.tga", "f4.tga", "f9.tga"},
         "f%d.tga",
         "Warning: The sequence stops at frame 1: DIR/f2.tga is missing, so 3 later frames (from "
         "DIR/f3.tga) are left out\n"},
        {"padded names only",
         {"f01.tga", "f02.tga", "f04.tga", "f5.tga", "f004.tga", "f04.bmp", "g05.tga"},
         "f%02d.tga",
         "Warning: The sequence stops at frame 2: DIR/f03.tga is missing, so 1 later frame (from "
         "DIR/f04.tga) is left out\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Scratch scratch;
        for (const std::string& name : c.frames) write_bytes(scratch.path(name), tga);
        const BatchResult made = run({scratch.path(c.pattern), scratch.path("o%d.tga")});
        EXPECT_EQ(made.status, 0) << made.err;
        std::string warning = c.warning;
        // Every DIR in the expected warning becomes the scratch folder.
        for (std::size_t at; (at = warning.find("DIR")) != std::string::npos;)
            warning.replace(at, 3, scratch.dir);
        // The error text must equal the warning exactly, so a sequence with no gap prints nothing.
        EXPECT_EQ(made.err, warning);
    }
}

TEST(Animation, AFailingFrameStopsTheRunNamingItsFileAndLeavesNoHalfPicture) {
    for (const std::string destination : {"o%d.tga", "a.gif"}) {
        Scratch scratch;
        for (int k = 0; k < 6; ++k) {
            Bytes frame = disc_targa(50, 12, k);
            // Frame 3 loses its last 100 bytes.
            if (k == 3) frame.resize(frame.size() - 100);  // the header is whole, the rows are not
            write_bytes(scratch.path("f" + std::to_string(k) + ".tga"), frame);
        }
        const BatchResult failed = run({scratch.path("f%d.tga"), scratch.path(destination)});
        EXPECT_EQ(failed.status, 1);
        EXPECT_NE(failed.err.find("f3.tga: Unable to read source image line"), std::string::npos)
            << failed.err;
        std::vector<std::string> expected = {"f0.tga", "f1.tga", "f2.tga",
                                             "f3.tga", "f4.tga", "f5.tga"};
        // Numbered outputs keep the three frames made before the failure, while the GIF leaves no
        // file at all.
        if (destination != "a.gif") expected.insert(expected.end(), {"o0.tga", "o1.tga", "o2.tga"});
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(scratch.names(), expected);
    }
}

TEST(Animation, ProgressCountsFramesOnATerminal) {
    Scratch scratch;
    for (int k = 0; k < 4; ++k)
        write_bytes(scratch.path("f" + std::to_string(k) + ".tga"), disc_targa(30, 8, k));
    // `true` makes the batch run behave as on a terminal. With four frames, progress rises in
    // steps of 25%.
    const BatchResult made = run({scratch.path("f%d.tga"), scratch.path("a.gif")}, true);
    ASSERT_EQ(made.status, 0);
    for (const char* percent : {" 25%", " 50%", " 75%", "100%"})
        EXPECT_NE(made.err.find(percent), std::string::npos) << percent;
}

TEST(Animation, OptionsAndFilesThatDoNotFitAreRefusedAsABadCommandLine) {
    struct Case {
        std::vector<std::string> args;  // names with a dot are in the scratch folder
        std::string message;
    };
    const Case cases[] = {
        {{"f%d.tga", "out.tga"}, "numbered DESTINATION"},
        {{"f0.tga", "o%d.tga"}, "numbered SOURCE"},
        {{"--start-number", "3", "f0.tga", "a.gif"}, "--start-number"},
        {{"--fresh-dots", "f0.tga", "o.tga"}, "--fresh-dots"},
        {{"--fps", "10", "f%d.tga", "o%d.tga"}, "--fps"},
        {{"--fps", "60", "f%d.tga", "a.gif"}, "at most 50"},
        {{"--fps", "0", "f%d.tga", "a.gif"}, "--fps needs a number from 1"},
        {{"f%d_%d.tga", "a.gif"}, "more than one number field"},
        // The Generate check, made for every frame before any is made.
        {{"f%d.tga", "o%d.bmp"}, "same type as Source"},
        {{"f%d.tga", "f%01d.tga"}, "must be different"},
        {{"--style", "dual", "--background", "f1.tga", "f%d.tga", "a.gif"}, "must be different"},
    };
    for (const Case& c : cases) {
        Scratch scratch;
        for (int k = 0; k < 2; ++k)
            write_bytes(scratch.path("f" + std::to_string(k) + ".tga"), disc_targa(30, 8, k));
        std::vector<std::string> args;
        for (const std::string& arg : c.args)
            args.push_back(arg.find('.') != std::string::npos ? scratch.path(arg) : arg);
        const BatchResult refused = run(args);
        // Status 2 marks a bad command line, as opposed to 1 for a run that fails.
        EXPECT_EQ(refused.status, 2) << c.args.back();
        EXPECT_NE(refused.err.find(c.message), std::string::npos) << refused.err;
        // Nothing beyond the two source frames was written for any refused command line.
        EXPECT_EQ(scratch.names(), (std::vector<std::string>{"f0.tga", "f1.tga"}));
    }
}

}  // namespace
}  // namespace animation
