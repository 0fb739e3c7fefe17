// Animations: a sequence made in one call against one call per frame, and frames across threads
// against one thread. The frames are the benchmark scene turning slowly (shifted a little more
// every frame), as greyscale Targa files.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "animation/animation_run.h"
#include "bench/bench_support.h"
#include "engine/file_handle.h"
#include "engine/line_batches.h"

// environ is handed to posix_spawn so each tervix-batch child runs with this process's
// environment.
extern char** environ;

namespace bench {
namespace {

// The number of times each pattern of calls in bench_calls is timed; best_of keeps the shortest of
// them.
inline constexpr int kCallRuns = 3;

// Builds the whole file in memory and writes it in one go: the 18-byte header, then the rows from
// y = height - 1 down to 0. Width and height each take two bytes, low byte first, so both must
// stay below 65536. Frame k samples the scene 6 * k columns further on, wrapping at the width. At
// width 640, frame 36 reads column (x + 216) % 640 for pixel x.
bool write_frame(const std::string& path, int width, int height, int frame) {
    std::vector<uint8_t> bytes = {0,
                                  0,
                                  3,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  0,
                                  uint8_t(width),
                                  uint8_t(width >> 8),
                                  uint8_t(height),
                                  uint8_t(height >> 8),
                                  8,
                                  0};
    bytes.reserve(bytes.size() + std::size_t(width) * height);
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x)
            bytes.push_back(scene_depth((x + 6 * frame) % width, y, width, height));
    engine::FileHandle file = engine::create_for_writing(path);
    // Success needs both write_all and close to return true, and close is reached only when the
    // write succeeded.
    return file.write_all(bytes) && file.close();
}

// The frame number is zero-padded to four digits, so stem "depth" and frame 7 give dir +
// "/depth_0007.tga". This matches the "%04d" patterns built below.
std::string numbered(const std::string& dir, const char* stem, int frame) {
    char name[64];
    std::snprintf(name, sizeof name, "/%s_%04d.tga", stem, frame);
    return dir + name;
}

// Stops at the first frame that cannot be written. The earlier frames stay on disk until
// run_animation_bench removes the directory.
bool write_frames(const std::string& dir, int width, int height, int count) {
    for (int k = 0; k < count; ++k)
        if (!write_frame(numbered(dir, "depth", k), width, height, k)) return false;
    return true;
}

// Runs tervix-batch with `args`; false when it cannot be started or fails.
bool call_batch(const std::vector<std::string>& args) {
    // posix_spawn does not search PATH, so TERVIX_BATCH_PROGRAM must name the program by its path.
    // The argv pointers point into `args`, which lives until the child has been waited for.
    std::vector<char*> argv = {const_cast<char*>(TERVIX_BATCH_PROGRAM)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // Only a normal exit with status 0 counts; a child ended by a signal gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Keeps the shortest of `runs` timed calls. A single failing call ends the loop and returns -1 at
// once, so a failed pattern prints a negative time.
template <class Run>
double best_of(int runs, Run run) {
    double best = -1;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) return -1;
        const double seconds = seconds_since(start);
        if (best < 0 || seconds < best) best = seconds;
    }
    return best;
}

// Times one tervix-batch process that turns all 36 frames through the numbered patterns against 36
// processes that each turn one frame. The printed ratio one_call / separate is below 1 when the
// single call is faster.
void bench_calls(const std::string& dir) {
    constexpr int kFrames = 36, kWidth = 640, kHeight = 480;
    if (!write_frames(dir, kWidth, kHeight, kFrames)) {
        std::printf("  cannot write the frames into %s\n", dir.c_str());
        return;
    }
    const double one_call = best_of(kCallRuns, [&] {
        return call_batch({"--quiet", dir + "/depth_%04d.tga", dir + "/out_%04d.tga"});
    });
    const double separate = best_of(kCallRuns, [&] {
        for (int k = 0; k < kFrames; ++k)
            if (!call_batch({"--quiet", numbered(dir, "depth", k), numbered(dir, "out", k)}))
                return false;
        return true;
    });
    std::printf("Animation, %d frames of %dx%d (Type 3 Targa to numbered Targa, B&W), best of %d\n",
                kFrames, kWidth, kHeight, kCallRuns);
    std::printf(
        "  one call %.3f s, %d separate calls %.3f s: one call takes %.2f of their time "
        "(target: at most 0.50)\n\n",
        one_call, kFrames, separate, one_call / separate);
}

// Processor seconds this process has used, all its threads together.
double cpu_seconds() {
    rusage usage{};
    // RUSAGE_SELF sums the time of every thread in this process. That is why the processor seconds
    // can exceed the wall seconds when run_animation uses several threads.
    getrusage(RUSAGE_SELF, &usage);
    // User and system time are added separately for seconds and for microseconds. The microsecond
    // sum may pass 1e6, which the division still converts correctly.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double seconds = 0, cpu = 0;
};

// Brackets one run_animation call with both a wall clock and the process's processor time.
// bench_threads passes 0 and prints worker_thread_count(0) as that run's thread count.
Timing animation_seconds(const std::string& dir, unsigned threads) {
    QuietHost host;
    engine::JobPaths paths;
    paths.source = dir + "/depth_%04d.tga";
    paths.destination = dir + "/out_%04d.png";
    engine::Settings settings;
    settings.destination_is_png = 1;
    animation::AnimationOptions options;
    options.threads = threads;
    const double cpu_start = cpu_seconds();
    const auto start = std::chrono::steady_clock::now();
    const auto result =
        animation::run_animation(host, settings, engine::kStartSeed, paths, options);
    const Timing timing{seconds_since(start), cpu_seconds() - cpu_start};
    // A failed animation still returns its timing, so the host's last message is printed beside
    // the numbers.
    if (result != animation::AnimationResult::Made)
        std::printf("  (animation failed: %s)\n", host.last.c_str());
    return timing;
}

void bench_threads(const std::string& dir) {
    constexpr int kFrames = 300, kWidth = 1920, kHeight = 1080;
    if (!write_frames(dir, kWidth, kHeight, kFrames)) {
        std::printf("  cannot write the frames into %s\n", dir.c_str());
        return;
    }
    // The speed-up printed below is single.seconds / all.seconds. For example, 30 s against 5 s
    // gives 6.00x.
    const Timing all = animation_seconds(dir, 0);
    const Timing single = animation_seconds(dir, 1);
    std::printf("Animation, %d frames of %dx%d (Type 3 Targa to numbered PNG, B&W)\n", kFrames,
                kWidth, kHeight);
    // The processor time shows how many processors the threads had: on a busy machine fewer
    // than there are.
    std::printf(
        "  %u threads %.3f s (%.1f frames/s, %.1f processor s), 1 thread %.3f s (%.1f processor "
        "s): "
        "%.2fx faster (target: at least 5x)\n\n",
        engine::worker_thread_count(0), all.seconds, kFrames / all.seconds, all.cpu, single.seconds,
        single.cpu, single.seconds / all.seconds);
}

}  // namespace

// The directory is removed and recreated between the two benches, so bench_threads' 300 large
// frames do not sit beside bench_calls' files. Errors from create and remove are ignored; a
// directory that cannot be made shows up as the "cannot write the frames" line.
void run_animation_bench(const std::string& parent) {
    const std::string dir = parent + "/animation";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    bench_calls(dir);
    std::filesystem::remove_all(dir, error);
    std::filesystem::create_directories(dir, error);
    bench_threads(dir);
    std::filesystem::remove_all(dir, error);
}

}  // namespace bench
