// The source depth image (BMP or Targa) through the whole job into a scratch destination. The
// first byte picks the settings, so one corpus reaches every output style and both destination
// formats; the rest is the source file. The job runs on the calling thread alone, so every run
// of an input takes the same path. Built with FUZZ_COMPARE_THREADS, the harness runs each input
// on one thread and then on several, and fails unless the two give the same file and the same
// host calls.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "engine/job.h"
#include "fuzz_support.h"

namespace {

// A 10 x 2 greyscale Targa for the Dual-Image Stereogram's background.
constexpr std::array<uint8_t, 18 + 20> kBackground = {
    0,  0,  3,  0,   0,   0,   0,   0,   0,   0,   0,   0,   10,  0,   2,   0,  8,  0,  0,
    30, 60, 90, 120, 150, 180, 210, 240, 255, 255, 240, 210, 180, 150, 120, 90, 60, 30, 0};

constexpr std::string_view kColorFile = "red 0 100 0 100\ngreen 100 0 0 100\nblack 10 20 30\n";

engine::Settings settings_from(uint8_t choice) {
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
    return settings;
}

#ifdef FUZZ_COMPARE_THREADS
// Every host call, in order, as text.
struct RecordingHost final : engine::Host {
    void message_box(std::string_view text, std::string_view caption, engine::MessageIcon) override {
        calls.append("box ").append(caption).append(": ").append(text).append("\n");
    }
    void clear_status_area() override { calls.append("clear\n"); }
    void show_progress(int done, int total) override {
        calls.append("progress ").append(std::to_string(done)).append("/").append(std::to_string(total)).append("\n");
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
    if (size < 1) return 0;
    static const std::string background =
        fuzz::write_scratch_file("background.tga", std::span(kBackground));
    static const std::string color_file = fuzz::write_scratch_file(
        "colors.klr",
        std::span(reinterpret_cast<const uint8_t*>(kColorFile.data()), kColorFile.size()));

    fuzz::DescriptorCheck descriptors;
    const engine::Settings settings = settings_from(data[0]);
    engine::JobPaths paths;
    paths.source = fuzz::write_scratch_file("source.img", std::span(data + 1, size - 1));
    paths.destination = fuzz::scratch_path(settings.destination_is_targa ? "out.tga" : "out.bmp");
    paths.background = background;
    paths.color_file = color_file;

#ifdef FUZZ_COMPARE_THREADS
    if (run_with_threads(settings, paths, 1) != run_with_threads(settings, paths, 4)) __builtin_trap();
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
