// The line generator alone: ns per pixel on a flat, a smooth and a worst-case line (depth
// alternating 0 / 255 every pixel), at pattern widths 60, 600 and 3000.
#include <cstdio>
#include <vector>

#include "bench/bench_support.h"
#include "engine/line_generator.h"

namespace bench {
namespace {

inline constexpr int kLineWidth = 8191;
inline constexpr double kMinSeconds = 0.25;

// The line is pattern_width longer than kLineWidth. The kind is chosen by its first letter: 'f' is
// all 0, and 's' is row kLineWidth / 5 of the scene sized kLineWidth by kLineWidth * 3 / 4, read
// half a pattern width to the left. Any other kind alternates 0 and 255, with 255 on odd x.
std::vector<int16_t> make_line(const char* kind, int pattern_width) {
    std::vector<int16_t> depth(kLineWidth + pattern_width);
    for (int x = 0; x < static_cast<int>(depth.size()); ++x) {
        if (kind[0] == 'f')
            depth[x] = 0;
        else if (kind[0] == 's')
            depth[x] =
                scene_depth(x - pattern_width / 2, kLineWidth / 5, kLineWidth, kLineWidth * 3 / 4);
        else
            depth[x] = x % 2 ? 255 : 0;
    }
    return depth;
}

// Best of three timings of enough lines to last kMinSeconds.
double ns_per_pixel(const std::vector<int16_t>& depth, int16_t pattern_width,
                    double& dots_per_line) {
    engine::Settings settings;
    settings.pattern_width = pattern_width;
    const engine::ShiftTable shifts = engine::build_shift_table(settings);
    const engine::LineParams params = engine::make_line_params(settings, shifts, kLineWidth, 1000);
    engine::LineWorkspace workspace;
    engine::prepare_line_workspace(workspace, kLineWidth, pattern_width);
    std::vector<int16_t> line(kLineWidth);
    std::vector<int32_t> dot_of_pixel(kLineWidth);
    // Each call starts from the same seed, 875, and the generator then runs on across the three
    // rounds.
    engine::RandomGenerator random{875};
    double best = 1e30;
    for (int round = 0; round < 3; ++round) {
        int lines = 0;
        int64_t dots = 0;
        const auto start = std::chrono::steady_clock::now();
        double elapsed = 0;
        // The clock is read once per 16 lines, and the loop stops at the first reading past
        // kMinSeconds.
        do {
            for (int i = 0; i < 16; ++i, ++lines)
                dots += engine::generate_line(params, depth, lines, random, workspace, dot_of_pixel,
                                              line);
            elapsed = seconds_since(start);
        } while (elapsed < kMinSeconds);
        // For example, 0.25 s for 2000 lines of 8191 pixels gives 0.25e9 / 16,382,000 ≈ 15.3 ns
        // per pixel.
        best = std::min(best, elapsed * 1e9 / (double(lines) * kLineWidth));
        // Only the last round's dot count is reported, not the count of the best round.
        dots_per_line = double(dots) / lines;
    }
    return best;
}

}  // namespace

// Prints the table; returns the worst-case ratio of pattern width 3000 to 60.
double run_line_bench() {
    std::printf(
        "Line generator, Black & White, %d-pixel lines (ns per pixel; dots drawn per line)\n",
        kLineWidth);
    std::printf("  %-8s %22s %22s %22s\n", "line", "pattern width 60", "600", "3000");
    // These keep the worst-case line's times at pattern widths 60 and 3000, which give the
    // returned ratio.
    double worst60 = 0, worst3000 = 0;
    for (const char* kind : {"flat", "smooth", "worst"}) {
        std::printf("  %-8s", kind);
        for (int16_t P : {int16_t(60), int16_t(600), int16_t(3000)}) {
            double dots = 0;
            const double ns = ns_per_pixel(make_line(kind, P), P, dots);
            std::printf(" %8.2f ns (%9.0f)", ns, dots);
            if (kind[0] == 'w' && P == 60) worst60 = ns;
            if (kind[0] == 'w' && P == 3000) worst3000 = ns;
        }
        std::printf("\n");
    }
    // A ratio below 2 meets the printed target. For example, 12 ns against 8 ns gives 1.50x.
    const double ratio = worst3000 / worst60;
    std::printf("  worst case, pattern width 3000 / 60: %.2fx (target: within 2x)\n\n", ratio);
    return ratio;
}

}  // namespace bench
