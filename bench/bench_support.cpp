/*
 * Writes the benchmark depth map as a greyscale Targa and as a binary PGM, and runs other programs
 * as timed child processes. Both writers open their file through File, a unique_ptr that closes
 * the stream on every return, and both hand the rows to write_rows. The two writers differ only in
 * their header and in row order. process_seconds spawns a command with its output redirected and
 * returns the wall time until it exits, or -1 on failure.
 */
#include "bench/bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

// environ is handed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace bench {
namespace {

struct FileCloser {
    // The return value of fclose is discarded.
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Computes one row at a time from scene_depth and writes it with one fwrite. With bottom_to_top
// and height 3, r = 0, 1, 2 writes y = 2, 1, 0.
bool write_rows(std::FILE* file, int width, int height, bool bottom_to_top) {
    std::vector<uint8_t> row(static_cast<std::size_t>(width));
    for (int r = 0; r < height; ++r) {
        const int y = bottom_to_top ? height - 1 - r : r;
        for (int x = 0; x < width; ++x) row[x] = scene_depth(x, y, width, height);
        if (std::fwrite(row.data(), 1, row.size(), file) != row.size()) return false;
    }
    return true;
}

}  // namespace

uint8_t scene_depth(int x, int y, int width, int height) {
    // The sphere is centred at 35% of the width and half the height, with a radius of 30% of the
    // height. r2 is the squared distance in units of that radius, so 1.0 is the rim. The centre
    // gives 60 + 190 * 1 = 250, falling towards 60 at the rim. The block is 160 and the background
    // 0.
    const double cx = width * 0.35, cy = height * 0.5, radius = height * 0.3;
    const double r2 = ((x - cx) * (x - cx) + (y - cy) * (y - cy)) / (radius * radius);
    if (r2 < 1.0) return static_cast<uint8_t>(60 + 190 * std::sqrt(1.0 - r2));
    if (x > width * 0.7 && x < width * 0.9 && y > height * 0.3 && y < height * 0.7) return 160;
    return 0;
}

bool write_scene_targa(const std::string& path, int width, int height) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    const uint8_t header[18] = {0,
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
    return std::fwrite(header, 1, sizeof header, file.get()) == sizeof header &&
           write_rows(file.get(), width, height, true);
}

bool write_scene_pgm(const std::string& path, int width, int height) {
    File file(std::fopen(path.c_str(), "wb"));
    if (!file) return false;
    // A maxval of 255 means one byte per sample, and the rows follow top row first.
    std::fprintf(file.get(), "P5\n%d %d\n255\n", width, height);
    return write_rows(file.get(), width, height, false);
}

uint64_t file_size(const std::string& path) {
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A missing or unreadable file gives 0, the same as an empty one.
    return error ? 0 : size;
}

double process_seconds(const std::vector<std::string>& argv, const std::string& output) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!output.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // The clock starts before the spawn, so the time includes starting the process.
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = seconds_since(start);
    // Only a normal exit with status 0 yields the time.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

std::vector<std::string> pamstereogram_argv(const std::string& pgm) {
    return {
        "pamstereogram", "-blackandwhite", "-dpi", "100", "-eyesep", "2", "-randomseed", "1", pgm};
}

}  // namespace bench
