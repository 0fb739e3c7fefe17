// The whole job on large Targa sources, to BMP and to Targa, in each style; the floor of plain
// file traffic for the same job; and netpbm's pamstereogram on the same depth map.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/file_handle.h"
#include "engine/job.h"
#include "engine/line_batches.h"

namespace bench {
namespace {

inline constexpr int16_t kBenchPatternWidth = 100;  // about pamstereogram's repeat below
// Every timing is the best of this many runs, the floor and pamstereogram's as the job's: on a
// busy machine a single run says more about the other programs than about this one.
inline constexpr int kRuns = 3;

// The shortest of kRuns runs of `run`, which returns its seconds (negative on failure). Each
// run starts without `output`, so none pays for emptying what an earlier one wrote.
template <class Run>
double best_seconds(const std::string& output, Run run) {
    double best = -1;
    for (int i = 0; i < kRuns; ++i) {
        std::remove(output.c_str());
        const double seconds = run();
        if (seconds < 0) return -1;
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

struct Style {
    const char* name;
    int16_t value;
};
constexpr Style kStyles[] = {{"B&W", engine::kBlackWhite},
                             {"Random", engine::kRandomColor},
                             {"Custom", engine::kCustomColor}};

uint64_t row_bytes(int16_t style, bool targa, int width) {
    if (targa) return static_cast<uint64_t>(width);
    return style == engine::kBlackWhite ? ((width - 1) / 32 + 1) * 4 : ((width - 1) / 4 + 1) * 4;
}

// Reads the source and writes `header` bytes and then one row per source row, as many rows at a
// time as the job reads: the job's file traffic without the job.
double floor_seconds(const std::string& source, const std::string& destination, int width,
                     int height, uint64_t header, uint64_t row) {
    const auto start = std::chrono::steady_clock::now();
    const int rows = engine::rows_per_read(width, engine::worker_thread_count(0));
    engine::FileHandle in = engine::open_for_reading(source);
    engine::FileHandle out = engine::create_for_writing(destination);
    std::vector<uint8_t> input(static_cast<std::size_t>(width) * rows);
    std::vector<uint8_t> output(std::max<uint64_t>(header, row * rows));
    bool ok = in.is_open() && out.is_open() && in.read_exact(std::span(input).first(18)) &&
              out.write_all(std::span(output).first(header));
    for (int y = 0; ok && y < height; y += rows) {
        const int count = std::min(rows, height - y);
        ok = in.read_exact(std::span(input).first(std::size_t(width) * count)) &&
             out.write_all(std::span(output).first(row * count));
    }
    ok = out.close() && ok;
    if (!ok) std::printf("  (floor pass failed)\n");
    return seconds_since(start);
}

double job_seconds(const engine::Settings& settings, const engine::JobPaths& paths,
                   unsigned threads) {
    QuietHost host;
    engine::EngineState engine;
    engine.worker_threads = threads;
    engine::seed_random(engine.random, engine::kStartSeed);
    const auto start = std::chrono::steady_clock::now();
    const int16_t result = engine::run_job(host, settings, engine, paths);
    const double seconds = seconds_since(start);
    if (result != 1 || host.messages) std::printf("  (job failed: %s)\n", host.last.c_str());
    return seconds;
}

struct SizeResult {
    double bw_bmp = 0, random_bmp = 0;  // MPixel/s
    double bw_bmp_floor_ratio = 0, random_bmp_floor_ratio = 0;
    double pam = -1;  // MPixel/s
};

SizeResult bench_size(const std::string& dir, int width, int height) {
    SizeResult result;
    const std::string tag = std::to_string(width) + "x" + std::to_string(height);
    const std::string source = dir + "/scene_" + tag + ".tga";
    const std::string pgm = dir + "/scene_" + tag + ".pgm";
    if (!write_scene_targa(source, width, height) || !write_scene_pgm(pgm, width, height)) {
        std::printf("  cannot write the %s depth map into %s\n", tag.c_str(), dir.c_str());
        return result;
    }
    const double mpixels = double(width) * height / 1e6;
    std::printf(
        "Whole job, %s Type 3 Targa source (sphere and block), pattern width %d, %u threads "
        "(best of %d runs)\n",
        tag.c_str(), kBenchPatternWidth, engine::worker_thread_count(0), kRuns);
    std::printf("  %-7s %-6s %10s %10s %10s %12s %14s\n", "style", "to", "job s", "MPixel/s",
                "floor s", "job/floor", "1 thread s");
    for (const Style& style : kStyles) {
        for (const bool targa : {false, true}) {
            engine::Settings settings;
            settings.output_style = style.value;
            settings.pattern_width = kBenchPatternWidth;
            settings.destination_is_targa = targa;
            engine::JobPaths paths;
            paths.source = source;
            paths.destination = dir + "/out" + (targa ? ".tga" : ".bmp");
            paths.color_file = TERVIX_SAMPLES_DIR "/sunset.klr";
            const double job =
                best_seconds(paths.destination, [&] { return job_seconds(settings, paths, 0); });
            const double single =
                best_seconds(paths.destination, [&] { return job_seconds(settings, paths, 1); });
            const uint64_t row = row_bytes(style.value, targa, width);
            const uint64_t header = file_size(paths.destination) - row * height;
            const std::string floor_output = dir + "/floor.out";
            const double floor = best_seconds(floor_output, [&] {
                return floor_seconds(source, floor_output, width, height, header, row);
            });
            std::printf("  %-7s %-6s %10.3f %10.1f %10.3f %11.2fx %14.3f\n", style.name,
                        targa ? "Targa" : "BMP", job, mpixels / job, floor, job / floor, single);
            if (!targa && style.value == engine::kBlackWhite) {
                result.bw_bmp = mpixels / job;
                result.bw_bmp_floor_ratio = job / floor;
            }
            if (!targa && style.value == engine::kRandomColor) {
                result.random_bmp = mpixels / job;
                result.random_bmp_floor_ratio = job / floor;
            }
        }
    }
    const std::string pam_output = dir + "/pam.pam";
    const double pam = best_seconds(
        pam_output, [&] { return process_seconds(pamstereogram_argv(pgm), pam_output); });
    if (pam < 0) {
        std::printf("  pamstereogram: not installed or failed (package netpbm)\n\n");
    } else {
        result.pam = mpixels / pam;
        std::printf(
            "  pamstereogram -blackandwhite, repeat 100: %.3f s, %.1f MPixel/s; "
            "TERVIX B&W BMP %.1fx, Random BMP %.1fx its speed\n\n",
            pam, result.pam, result.bw_bmp / result.pam, result.random_bmp / result.pam);
    }
    std::remove(source.c_str());
    std::remove(pgm.c_str());
    for (const char* name : {"/out.bmp", "/out.tga", "/floor.out", "/pam.pam"})
        std::remove((dir + name).c_str());
    return result;
}

}  // namespace

// Prints the tables and the targets at 8191 x 8191.
void run_job_bench(const std::string& dir) {
    bench_size(dir, 4096, 3072);
    const SizeResult large = bench_size(dir, 8191, 8191);
    std::printf(
        "Targets at 8191x8191 (BMP): B&W and Random at least 10x pamstereogram, at most 3x the "
        "floor\n");
    if (large.pam > 0)
        std::printf("  B&W %.1fx and Random %.1fx pamstereogram\n", large.bw_bmp / large.pam,
                    large.random_bmp / large.pam);
    std::printf("  B&W %.2fx and Random %.2fx the floor\n", large.bw_bmp_floor_ratio,
                large.random_bmp_floor_ratio);
}

}  // namespace bench
