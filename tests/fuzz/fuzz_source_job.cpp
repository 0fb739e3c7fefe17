// The source depth image (PNG, JPEG, BMP or Targa) through the whole job into a scratch
// destination. The first two bytes pick the settings, so one corpus reaches every output style,
// every destination format, oversampled and symmetric lines and, for the Dual-Image Stereogram,
// every kind of background; the rest is the source file. The job runs on the calling thread alone, so every run
// of an input takes the same path. Built with FUZZ_COMPARE_THREADS, the harness runs each input
// on one thread and then on several, and fails unless the two give the same file and the same
// host calls.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "engine/job.h"
#include "fuzz_support.h"

namespace {

// The Dual-Image Stereogram's backgrounds, 10 x 2: a grey Targa, a true-colour Targa, a
// 16-colour BMP.
constexpr std::array<uint8_t, 18 + 20> kGreyBackground = {
    0,  0,  3,  0,   0,   0,   0,   0,   0,   0,   0,   0,   10,  0,   2,   0,  8,  0,  0,
    30, 60, 90, 120, 150, 180, 210, 240, 255, 255, 240, 210, 180, 150, 120, 90, 60, 30, 0};

std::vector<uint8_t> true_color_background() {
    std::vector<uint8_t> file = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 0, 2, 0, 24, 0};
    for (int i = 0; i < 10 * 2 * 3; ++i) file.push_back(static_cast<uint8_t>(i * 37));
    return file;
}

std::vector<uint8_t> sixteen_color_background() {
    std::vector<uint8_t> file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 118, 0, 0, 0};
    const std::array<uint8_t, 16> info = {40, 0, 0, 0, 10, 0, 0, 0, 2, 0, 0, 0, 1, 0, 4, 0};
    file.insert(file.end(), info.begin(), info.end());
    file.resize(14 + 40);
    for (int i = 0; i < 16; ++i)
        file.insert(file.end(), {uint8_t(i * 16), uint8_t(255 - i), uint8_t(i * 7), 0});
    for (int i = 0; i < 2 * 8; ++i) file.push_back(static_cast<uint8_t>(i * 0x35));
    return file;
}

constexpr std::string_view kColorFile = "red 0 100 0 100\ngreen 100 0 0 100\nblack 10 20 30\n";

engine::Settings settings_from(uint8_t choice, uint8_t more) {
    constexpr std::array<int16_t, 4> kStyles = {engine::kBlackWhite, engine::kRandomColor,
                                                engine::kCustomColor, engine::kDualImage};
    engine::Settings settings;
    settings.output_style = kStyles[choice & 3];
    settings.destination_is_targa = (choice >> 2) & 1;
    settings.filter = (choice >> 3) & 1;
    settings.depth_channel = static_cast<int16_t>(((choice >> 4) & 3) % 3);
    settings.guide_dots = (choice >> 6) & 1;
    settings.converging = (choice >> 7) & 1;
    settings.maximize_depth = (choice >> 7) & 1;
    settings.pattern_width = 20;
    settings.oversample = static_cast<int16_t>(std::max(1, more & 3));
    settings.hidden_surfaces = (more >> 2) & 1;
    settings.destination_is_png = (more >> 3) & 1;
    settings.invert_depth = (more >> 4) & 1;
    return settings;
}

#ifdef FUZZ_COMPARE_THREADS
// Every host call, in order, as text.
struct RecordingHost final : engine::Host {
    void message_box(std::string_view text, std::string_view caption,
                     engine::MessageIcon) override {
        calls.append("box ").append(caption).append(": ").append(text).append("\n");
    }
    void clear_status_area() override { calls.append("clear\n"); }
    void show_progress(int done, int total) override {
        calls.append("progress ")
            .append(std::to_string(done))
            .append("/")
            .append(std::to_string(total))
            .append("\n");
    }
    std::string calls;
};

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The job's result, host calls and destination file with `threads` threads.
std::string run_with_threads(const engine::Settings& settings, const engine::JobPaths& paths,
                             unsigned threads) {
    std::remove(paths.destination.c_str());
    engine::EngineState engine;
    engine.worker_threads = threads;
    RecordingHost host;
    const int16_t result = engine::run_job(host, settings, engine, paths);
    return std::to_string(result) + "\n" + host.calls + file_bytes(paths.destination);
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static const std::array<std::string, 3> backgrounds = {
        fuzz::write_scratch_file("grey_background.tga", std::span(kGreyBackground)),
        fuzz::write_scratch_file("true_color_background.tga",
                                 std::span<const uint8_t>(true_color_background())),
        fuzz::write_scratch_file("background.bmp",
                                 std::span<const uint8_t>(sixteen_color_background())),
    };
    static const std::string color_file = fuzz::write_scratch_file(
        "colors.klr",
        std::span(reinterpret_cast<const uint8_t*>(kColorFile.data()), kColorFile.size()));

    fuzz::DescriptorCheck descriptors;
    const engine::Settings settings = settings_from(data[0], data[1]);
    engine::JobPaths paths;
    paths.source = fuzz::write_scratch_file("source.img", std::span(data + 2, size - 2));
    paths.destination = fuzz::scratch_path(settings.destination_is_png     ? "out.png"
                                           : settings.destination_is_targa ? "out.tga"
                                                                           : "out.bmp");
    paths.background = backgrounds[std::size_t(data[1] >> 5) % backgrounds.size()];
    paths.color_file = color_file;

#ifdef FUZZ_COMPARE_THREADS
    if (run_with_threads(settings, paths, 1) != run_with_threads(settings, paths, 4))
        __builtin_trap();
#else
    engine::EngineState engine;
    engine.worker_threads = 1;
    fuzz::QuietHost host;
    const int16_t result = engine::run_job(host, settings, engine, paths);
    // A job either succeeds without a word or says why it failed.
    if ((result == 1) != (host.messages == 0)) __builtin_trap();
#endif
    return 0;
}
