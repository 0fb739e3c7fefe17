// Oversampling: the linking and colouring of one line at N sub-pixels per pixel beside the plain
// line (the target: about N times its cost, not more), and the whole job's time and peak memory
// at two heights (the target: memory flat in the picture's height).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/fine_line.h"
#include "engine/job.h"
#include "engine/line_generator.h"

namespace bench {
namespace {

inline constexpr int kLineWidth = 4096;
inline constexpr int16_t kPatternWidth = 100;
inline constexpr double kMinSeconds = 0.25;

// A scene line through the sphere and the block, with the lead-in of the random-dot styles.
std::vector<int16_t> scene_line() {
    // Row kLineWidth / 4 = 1024 of a 4096 x 2048 scene crosses the sphere at its centre height and
    // also crosses the block. x is clamped at 0, so the first 50 entries repeat column 0.
    std::vector<int16_t> depth(kLineWidth + kPatternWidth);
    for (int x = 0; x < int(depth.size()); ++x)
        depth[std::size_t(x)] = scene_depth(std::max(x - kPatternWidth / 2, 0), kLineWidth / 4,
                                            kLineWidth, kLineWidth / 2);
    return depth;
}

// Best of three: ns per output pixel to link and colour lines of `oversample` sub-pixels.
double ns_per_pixel(int oversample) {
    engine::Settings settings;
    settings.pattern_width = kPatternWidth;
    settings.oversample = int16_t(oversample);
    const engine::ShiftTable shifts = engine::build_shift_table(settings);
    const std::vector<int16_t> source = scene_line();
    // A working copy of the depths, refilled from `source` before every link_fine_line call so
    // that each line starts from the same depths.
    std::vector<int16_t> depth = source;
    engine::RandomGenerator random{875};
    // Only the first two entries are set, to 0 and 0xFFFFFF; the rest are zero.
    std::array<uint32_t, engine::kPaletteSize> palette{0, 0xFFFFFF};
    const engine::FineLine fine = engine::make_fine_line(settings, shifts, palette, kLineWidth,
                                                         1000, int(depth.size()), false);
    engine::FineWorkspace fine_workspace;
    engine::prepare_fine_workspace(fine_workspace, fine);
    const engine::LineParams params = engine::make_line_params(settings, shifts, kLineWidth, 1000);
    engine::LineWorkspace workspace;
    engine::prepare_line_workspace(workspace, kLineWidth, kPatternWidth);
    std::vector<int16_t> line(kLineWidth);
    // Sized by fine.positions and shared by both paths, including generate_line when N is 1.
    std::vector<int32_t> dots(std::size_t(fine.positions));
    std::vector<uint8_t> row(kLineWidth);
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        int lines = 0;
        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0;
        do {
            for (int i = 0; i < 16; ++i, ++lines) {
                // N = 1 times the plain generate_line as the baseline, with no copy of the depths.
                // Every other N pays for the copy, the linking and the colouring.
                if (oversample == 1) {
                    engine::generate_line(params, source, lines, random, workspace, dots, line);
                } else {
                    std::copy(source.begin(), source.end(), depth.begin());
                    const int32_t count =
                        engine::link_fine_line(fine, depth, lines, fine_workspace, dots);
                    engine::color_fine_line(fine, count, lines, 0, random, fine_workspace, dots,
                                            row);
                }
            }
            elapsed = seconds_since(start);
        } while (elapsed < kMinSeconds);
        // The cost is per output pixel, not per sub-pixel. So N = 4 at about 4x the plain line
        // meets the target, and the last printed column is then about 1.00.
        best = std::min(best, elapsed * 1e9 / (double(lines) * kLineWidth));
    }
    return best;
}

// Seconds and peak resident memory (MiB) of a whole job, run in a child process so that the
// peak is the job's own.
bool job_in_child(const std::string& dir, int height, int oversample, double& seconds,
                  double& mebibytes) {
    const std::string source = dir + "/oversample_" + std::to_string(height) + ".tga";
    if (!write_scene_targa(source, kLineWidth, height)) return false;
    // The job runs in a forked child, and wait4 returns that child's resource usage. On Linux,
    // ru_maxrss is the peak resident size in kilobytes, hence the division by 1024 for MiB.
    const pid_t child = fork();
    if (child == 0) {
        engine::Settings settings;
        settings.pattern_width = kPatternWidth;
        settings.oversample = int16_t(oversample);
        settings.destination_is_targa = 1;
        engine::JobPaths paths;
        paths.source = source;
        paths.destination = dir + "/oversample_out.tga";
        QuietHost host;
        engine::EngineState engine;
        engine::seed_random(engine.random, engine::kStartSeed);
        const auto start = std::chrono::steady_clock::now();
        const int16_t result = engine::run_job(host, settings, engine, paths);
        const double elapsed = seconds_since(start);
        // The child's elapsed time reaches the parent through a file in `dir`, since only the exit
        // status comes back otherwise.
        std::FILE* out = std::fopen((dir + "/oversample_seconds").c_str(), "w");
        if (out) std::fprintf(out, "%.6f\n", elapsed), std::fclose(out);
        // _exit ends the child without running the exit handlers copied from the parent. Status 0
        // means the job returned 1 and showed no message.
        _exit(result == 1 && host.messages == 0 ? 0 : 1);
    }
    int status = 0;
    rusage usage{};
    // child < 0 means fork failed, and a wrong pid, a signal or a non-zero exit all count as
    // failure. Each of these returns before the seconds file is read.
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return false;
    std::FILE* in = std::fopen((dir + "/oversample_seconds").c_str(), "r");
    // The run counts only if the seconds file could be opened and held a number.
    const bool read = in && std::fscanf(in, "%lf", &seconds) == 1;
    if (in) std::fclose(in);
    mebibytes = double(usage.ru_maxrss) / 1024.0;
    std::remove(source.c_str());
    std::remove((dir + "/oversample_out.tga").c_str());
    return read;
}

}  // namespace

void run_oversample_bench(const std::string& dir) {
    std::printf(
        "Oversampling: linking and colouring a %d-pixel scene line, Black & White, pattern "
        "width %d (ns per output pixel; target: N x the plain line, not more)\n",
        kLineWidth, kPatternWidth);
    // The sub-pixel counts take turns, so that a change in the machine's load falls on all.
    constexpr std::array kSubpixels = {1, 2, 4, 8};
    std::array<double, kSubpixels.size()> best;
    best.fill(1e30);
    for (int turn = 0; turn < 3; ++turn)
        for (std::size_t i = 0; i < kSubpixels.size(); ++i)
            best[i] = std::min(best[i], ns_per_pixel(kSubpixels[i]));
    const double plain = best[0];
    std::printf("  N = 1 %8.2f ns\n", plain);
    for (std::size_t i = 1; i < kSubpixels.size(); ++i) {
        const int n = kSubpixels[i];
        // The last column divides by N as well. For example, 60 ns against a 10 ns plain line at N
        // = 4 prints 6.00x and 1.50 N.
        std::printf("  N = %d %8.2f ns  %5.2fx the plain line, %4.2f N\n", n, best[i],
                    best[i] / plain, best[i] / plain / n);
    }
    std::printf(
        "Oversampled whole job, %d pixels wide, Targa destination: seconds and peak memory "
        "(target: memory flat in the height)\n",
        kLineWidth);
    std::printf("  %-4s %14s %14s %14s %14s\n", "N", "1024 rows s", "MiB", "8192 rows s", "MiB");
    // Every N runs at two heights, each in a fresh child, and the row is skipped if either job
    // fails.
    for (const int n : {1, 4, 8}) {
        double short_seconds = 0, short_mib = 0, tall_seconds = 0, tall_mib = 0;
        if (!job_in_child(dir, 1024, n, short_seconds, short_mib) ||
            !job_in_child(dir, 8192, n, tall_seconds, tall_mib)) {
            std::printf("  N = %d: the job failed\n", n);
            continue;
        }
        std::printf("  %-4d %14.3f %14.1f %14.3f %14.1f\n", n, short_seconds, short_mib,
                    tall_seconds, tall_mib);
    }
    std::printf("\n");
}

}  // namespace bench
