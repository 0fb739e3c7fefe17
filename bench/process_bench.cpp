// Whole processes side by side: tervix-batch as users run it (start-up, dynamic linking, working
// memory, threads and file traffic included) against netpbm's pamstereogram on the same depth
// map, a Targa for the one and a PGM for the other. The programs take turns, run after run, so
// that a change in the machine's load falls on all of them alike.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"

namespace bench {
namespace {

inline constexpr int kProcessRuns = 15;
inline constexpr int kWidth = 4096, kHeight = 3072;

struct Program {
    const char* name;
    std::vector<std::string> argv;
    std::string output;  // standard output goes here; empty when the program names its own file
    std::vector<double> seconds;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double best(const std::vector<double>& values) {
    return *std::min_element(values.begin(), values.end());
}

// Runs every program kProcessRuns times, in turns; false when one fails.
bool run_in_turns(std::vector<Program>& programs, const std::vector<std::string>& outputs) {
    for (int run = 0; run < kProcessRuns; ++run) {
        for (Program& program : programs) {
            // No run pays for emptying what an earlier one wrote.
            for (const std::string& output : outputs) std::remove(output.c_str());
            const double seconds = process_seconds(program.argv, program.output);
            if (seconds < 0) {
                std::printf("  %s failed or is not installed (pamstereogram: package netpbm)\n\n",
                            program.name);
                return false;
            }
            program.seconds.push_back(seconds);
        }
    }
    return true;
}

}  // namespace

void run_process_bench(const std::string& dir) {
    const std::string tag = std::to_string(kWidth) + "x" + std::to_string(kHeight);
    const std::string targa = dir + "/process_" + tag + ".tga";
    const std::string pgm = dir + "/process_" + tag + ".pgm";
    const std::string tervix_output = dir + "/process_out.tga",
                      pam_output = dir + "/process_out.pam";
    if (!write_scene_targa(targa, kWidth, kHeight) || !write_scene_pgm(pgm, kWidth, kHeight)) {
        std::printf("  cannot write the %s depth map into %s\n", tag.c_str(), dir.c_str());
        return;
    }
    auto batch = [&](const char* style) {
        return std::vector<std::string>{TERVIX_BATCH_PROGRAM, "--quiet", "--style", style,
                                        "--pattern-width",    "100",     targa,     tervix_output};
    };
    std::vector<Program> programs = {
        {"tervix-batch B&W", batch("bw"), "", {}},
        {"tervix-batch Random", batch("random"), "", {}},
        {"pamstereogram", pamstereogram_argv(pgm), pam_output, {}},
    };
    std::printf(
        "Whole processes, %s depth map (Targa; PGM for pamstereogram -blackandwhite), %d runs each "
        "in turns\n",
        tag.c_str(), kProcessRuns);
    if (run_in_turns(programs, {tervix_output, pam_output})) {
        const double pam_median = median(programs.back().seconds),
                     pam_best = best(programs.back().seconds);
        std::printf("  %-20s %10s %10s %14s %12s\n", "program", "median s", "best s", "pam/median",
                    "pam/best");
        for (const Program& program : programs) {
            const double m = median(program.seconds), b = best(program.seconds);
            std::printf("  %-20s %10.4f %10.4f %13.1fx %11.1fx\n", program.name, m, b,
                        pam_median / m, pam_best / b);
        }
        std::printf(
            "  Target: both tervix-batch styles at least 10x faster than pamstereogram\n\n");
    }
    for (const std::string& file : {targa, pgm, tervix_output, pam_output})
        std::remove(file.c_str());
}

}  // namespace bench
