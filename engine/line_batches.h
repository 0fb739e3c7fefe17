// The job's line loop for the random-dot styles, in batches: the calling thread reads the lines
// of a batch and later writes them, in file order; between, worker threads link the lines (each
// needs only its depth line) and then colour them, each from the random state that the dot
// counts of the lines before it give. The file, the random sequence and every call to the host
// are those of a loop that does one line after the other.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/host.h"
#include "engine/line_generator.h"
#include "engine/random_generator.h"
#include "engine/settings.h"
#include "engine/worker_pool.h"

namespace engine {

inline constexpr int kBatchPixels = 1 << 19;  // about this many pixels per batch
inline constexpr int kMinBatchLines = 4, kMaxBatchLines = 256;

struct LineLoop {
    const Settings* settings = nullptr;
    const LineParams* params = nullptr;
    int guide_lines = 0;
    bool filter = false;  // smooth the depth lines (Targa sources with the filter on)
    // Reads line y into `depth` (its messages go to the host it is given); false ends the loop.
    std::function<bool(Host& host, int y, std::span<int16_t> depth)> read_line;
    // Writes line y; false ends the loop after its messages have been shown.
    std::function<bool(int y, std::span<const int16_t> line)> write_line;
};

// Memory of the batches, obtained once per job.
struct LineBatches {
    struct Slot {
        std::unique_ptr<int16_t[]> depth;  // kOverlayEntries
        std::unique_ptr<int32_t[]> dots;   // one dot index per pixel
        std::unique_ptr<int16_t[]> line;   // kLineArrayEntries, zero past the width
        int32_t dot_count = 0;
        uint32_t start_state = 0;  // random state before the line's draws
        uint32_t end_state = 0;    // and after them
    };
    std::vector<Slot> slots;
    std::vector<LineWorkspace> workspaces;  // one per thread
    std::unique_ptr<WorkerPool> pool;
};

// False when the memory cannot be had.
bool prepare_line_batches(LineBatches& batches, int width, int height, int pattern_width,
                          unsigned threads);

// Runs the loop over `height` lines: true when every line was written. Progress is shown after
// each line written.
bool run_line_batches(Host& host, const LineLoop& loop, int height, RandomGenerator& random,
                      LineBatches& batches);

}  // namespace engine
