// tervix-bench: prints the line generator's cost per pixel, then the whole job's speed beside
// the floor of its file traffic and beside pamstereogram, then animations. Files go to $TMPDIR
// (default /tmp).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

namespace bench {
double run_line_bench();
void run_job_bench(const std::string& dir);
void run_animation_bench(const std::string& dir);
void run_oversample_bench(const std::string& dir);
void run_reveal_bench();
void run_png_bench(const std::string& dir);
void run_process_bench(const std::string& dir);
}  // namespace bench

// With the argument "animation", only the animation benchmark runs; with "oversample", only
// the oversampling benchmark; with "png", only the PNG files benchmark; with "process", only the
// whole processes side by side.
int main(int argc, char** argv) {
    const bool animation_only = argc > 1 && std::string(argv[1]) == "animation";
    const bool oversample_only = argc > 1 && std::string(argv[1]) == "oversample";
    const char* tmp = std::getenv("TMPDIR");
    const std::string dir =
        std::string(tmp && *tmp ? tmp : "/tmp") + "/tervix-bench-" + std::to_string(::getpid());
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    if (error) {
        std::fprintf(stderr, "tervix-bench: cannot make %s\n", dir.c_str());
        return 1;
    }
    // Timings depend on what else the machine is doing.
    if (std::FILE* load = std::fopen("/proc/loadavg", "r")) {
        double one_minute = 0;
        if (std::fscanf(load, "%lf", &one_minute) == 1)
            std::printf("Load average %.1f on %u processors at the start.\n\n", one_minute,
                        std::thread::hardware_concurrency());
        std::fclose(load);
    }
    if (argc > 1 && std::string(argv[1]) == "reveal") {
        bench::run_reveal_bench();
        std::filesystem::remove_all(dir, error);
        return 0;
    }
    if (argc > 1 && (std::string(argv[1]) == "png" || std::string(argv[1]) == "process")) {
        if (std::string(argv[1]) == "png")
            bench::run_png_bench(dir);
        else
            bench::run_process_bench(dir);
        std::filesystem::remove_all(dir, error);
        return 0;
    }
    if (!animation_only && !oversample_only) {
        bench::run_line_bench();
        std::fflush(stdout);
        bench::run_job_bench(dir);
        std::fflush(stdout);
        bench::run_process_bench(dir);
        std::fflush(stdout);
        bench::run_png_bench(dir);
        std::fflush(stdout);
    }
    if (!animation_only) bench::run_oversample_bench(dir);
    std::fflush(stdout);
    if (!oversample_only) bench::run_animation_bench(dir);
    if (!animation_only && !oversample_only) {
        std::fflush(stdout);
        bench::run_reveal_bench();
    }
    std::filesystem::remove_all(dir, error);
    return 0;
}
