// Helpers shared by the benchmarks: timing, depth maps, and a host that only counts messages.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/host.h"

namespace bench {

struct QuietHost final : engine::Host {
    int messages = 0;
    std::string last;
    void message_box(std::string_view text, std::string_view caption,
                     engine::MessageIcon) override {
        ++messages;
        last = std::string(caption) + ": " + std::string(text);
    }
    void clear_status_area() override {}
    void show_progress(int, int) override {}
};

inline double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Depth of the benchmark scene at (x, y), rows from the top: a sphere and a raised block over a
// flat background.
uint8_t scene_depth(int x, int y, int width, int height);

// Writes the scene as a greyscale Targa (Type 3) and as a binary PGM; false on a write error.
bool write_scene_targa(const std::string& path, int width, int height);
bool write_scene_pgm(const std::string& path, int width, int height);

uint64_t file_size(const std::string& path);

// Runs `argv` (argv[0] looked up on PATH unless it holds a slash) with standard output into the
// file `output` (none when empty) and standard error into /dev/null, and waits for it: the
// wall time from the start to the end of the process, or negative when it cannot be started or
// fails.
double process_seconds(const std::vector<std::string>& argv, const std::string& output);

// The command line of netpbm's pamstereogram in black and white, repeating about every 100
// pixels like the benchmarks' pattern width, on the PGM `pgm`; the picture goes to standard
// output.
std::vector<std::string> pamstereogram_argv(const std::string& pgm);

}  // namespace bench
