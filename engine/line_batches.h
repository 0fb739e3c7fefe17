// The job's line loop for the random-dot styles, in batches. Each line is read, linked (which
// needs only its depth line), coloured (from the random state that the dot counts of the lines
// before it give) and written. With one thread the calling thread does it all, batch after
// batch; with more, a reader thread reads batch k + 2 and the worker threads link and colour
// batch k + 1 while the calling thread writes batch k. Either way the file, the random sequence
// and every call to the host are those of a loop that does one line after the other: the host
// is called from the calling thread only, and the messages of a failed read reach it after the
// lines before that read have been written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "engine/host.h"
#include "engine/line_generator.h"
#include "engine/random_generator.h"
#include "engine/settings.h"
#include "engine/worker_pool.h"

namespace engine {

inline constexpr int kBatchPixels = 1 << 18;  // about this many pixels per batch
inline constexpr int kMinBatchLines = 4, kMaxBatchLines = 256;
inline constexpr int kPipelineBatches = 3;    // being read, being generated, being written

struct LineLoop {
    const Settings* settings = nullptr;
    const LineParams* params = nullptr;
    int guide_lines = 0;
    bool filter = false;  // smooth the depth lines (Targa sources with the filter on)
    // Reads line y into `depth`, with `scratch` (kImageLineBytes) for the file's bytes; its
    // messages go to the host it is given. False ends the loop. Lines are read in order, on
    // one thread at a time, but not necessarily on the calling thread.
    std::function<bool(Host& host, int y, std::span<int16_t> depth, std::span<uint8_t> scratch)> read_line;
    // Writes line y, on the calling thread; false ends the loop after its messages were shown.
    std::function<bool(int y, std::span<const int16_t> line)> write_line;
};

// Message boxes kept to be shown later, in order.
struct HeldMessages final : Host {
    struct Message {
        std::string text, caption;
        MessageIcon icon;
    };
    std::vector<Message> messages;

    void message_box(std::string_view text, std::string_view caption, MessageIcon icon) override;
    void clear_status_area() override {}
    void show_progress(int, int) override {}
    void pass_on(Host& host) const;
};

// Memory and threads of the loop, obtained once per job.
struct LineBatches {
    struct Slot {
        std::unique_ptr<int16_t[]> depth;  // kOverlayEntries
        std::unique_ptr<int32_t[]> dots;   // one dot index per pixel
        std::unique_ptr<int16_t[]> line;   // kLineArrayEntries, zero past the width
        int32_t dot_count = 0;
        uint32_t start_state = 0;  // random state before the line's draws
        uint32_t end_state = 0;    // and after them
    };
    enum class Stage { Free, Read, Generated };
    struct Batch {
        std::vector<Slot> slots;
        int index = -1;     // which batch of the picture it holds
        int first = 0;      // its first line
        int count = 0;      // its lines
        int readable = 0;   // lines read before a failed read (count when none failed)
        HeldMessages held;  // the messages of its reads
        Stage stage = Stage::Free;
    };
    std::vector<Batch> batches;  // one, or kPipelineBatches
    std::unique_ptr<uint8_t[]> read_block;  // scratch of the reads
    std::vector<LineWorkspace> workspaces;  // one per pool thread
    std::unique_ptr<WorkerPool> pool;
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
};

// False when the memory cannot be had.
bool prepare_line_batches(LineBatches& batches, int width, int height, int pattern_width,
                          unsigned threads);

// Runs the loop over `height` lines: true when every line was written. Progress is shown after
// each line written.
bool run_line_batches(Host& host, const LineLoop& loop, int height, RandomGenerator& random,
                      LineBatches& batches);

}  // namespace engine
