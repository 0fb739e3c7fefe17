// The job's line loop. Each line is read, turned into its depth line, linked (which needs only the
// depth line), coloured (from the random state that the dot counts of the lines before it give),
// made into its file row and written. A Dual-Image line has no colour stage: it is linked to
// background columns and made into its row at once, and draws no random numbers. A window of lines is in
// flight at once: rows are read and written many at a time and in file order, and the lines
// between are linked and coloured by whichever thread is free, the calling thread among them.
// However many threads there are, the file, the random sequence and every call to the host are
// those of a loop that does one line after the other: the host is called from the calling
// thread only, and the messages of a failed read reach it after the lines before that read have
// been written.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/fine_line.h"
#include "engine/host.h"
#include "engine/line_generator.h"
#include "engine/random_generator.h"
#include "engine/settings.h"
#include "engine/working_blocks.h"

namespace engine {

inline constexpr unsigned kMaxWorkerThreads = 8;
// Lines in flight hold about this many pixels per thread: enough that no thread waits for a line
// to link or colour, few enough that the job's working memory stays small (every fresh page of
// it costs the process a page fault).
inline constexpr int kWindowPixelsPerThread = 1 << 15;
inline constexpr int kMinWindowLines = 16, kMaxWindowLines = 256;
inline constexpr int kChunksPerWindow = 8;  // rows are read a window / 8 lines at a time
// Rows go out at least this many bytes at a time: the system copies a large write into the file
// in fewer, larger pieces, and a write of 32 KB cost it nearly twice as much per byte.
inline constexpr std::size_t kWriteBytes = std::size_t(128) << 10;

// Threads to use when the caller asks for `requested` (0: the engine's thread budget, one per
// processor the process may use), at most kMaxWorkerThreads; 1 means the calling thread alone.
// The threads beyond the calling one come from the engine's worker pool (worker_pool.h).
unsigned worker_thread_count(unsigned requested);

// Lines in flight, and rows read at a time (a window holds kChunksPerWindow of them), for lines
// `width` pixels wide made by `threads` threads.
int window_lines(int width, unsigned threads);
int rows_per_read(int width, unsigned threads);

struct LineLoop {
    const Settings* settings = nullptr;
    const LineParams* params = nullptr;
    int guide_lines = 0;
    bool filter = false;  // smooth the depth lines (Targa sources with the filter on)
    // Oversampled or symmetric lines: linked, and when oversampled also coloured and made into
    // rows, by the fine line's functions.
    const FineLine* fine = nullptr;
    // Reads the next `count` rows into `rows` and returns how many were read whole; fewer after
    // its messages went to the host it is given. Called for the rows in order, by one thread at
    // a time, not necessarily the calling thread.
    std::function<int(Host& host, int count, std::span<uint8_t> rows)> read_rows;
    // The depth line of a row read; on any thread.
    std::function<void(std::span<const uint8_t> row, std::span<int16_t> depth)> decode_row;
    // Oversampled lines: the depth of a row read at full precision, one entry per pixel and no
    // lead-in (the fine workspace's `precise`); on any thread. Empty: the levels serve.
    std::function<void(std::span<const uint8_t> row, std::span<uint16_t> depth)> decode_precise;
    // The file row of a finished line; on any thread.
    std::function<void(std::span<const int16_t> line, std::span<uint8_t> row)> pack_row;
    // Dual-Image Stereogram (set in place of pack_row): the file row of line y from its
    // background columns (one per position of a fine line, else per pixel); on any thread.
    std::function<void(int y, std::span<const int16_t> columns, std::span<uint8_t> row)>
        pack_dual_row;
    // Writes whole rows, the next in the file, and returns the bytes written: fewer when the
    // write failed, and then show_write_failure gives the messages on the calling thread. Called
    // on any thread, by one thread at a time.
    std::function<std::size_t(std::span<const uint8_t> rows)> write_rows;
    std::function<void(Host& host)> show_write_failure;
};

// Sizes of one line for the loop.
struct LineSizes {
    int width = 0;
    int height = 0;
    int pattern_width = 0;
    int subpixels = 1;                      // dots per pixel of an oversampled line
    std::size_t depth_entries = 0;          // of a depth line, lead-in and filter's reach included
    std::size_t source_row_bytes = 0;       // of a row in the source file
    std::size_t destination_row_bytes = 0;  // of a row in the destination file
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

// Memory of the loop, obtained once per job and sized to its lines: a place per line in flight,
// a row place per line made and not yet written, and each thread's scratch. The places' arrays
// and rows lie in one block, so that the job pays for the pages it uses and no more.
struct LineBatches {
    struct Slot {
        std::span<int32_t> dots;  // one dot index per position
        int32_t dot_count = 0;
        uint32_t start_state = 0;     // random state before the line's draws
        uint32_t end_state = 0;       // and after them
        std::atomic<int> linked{-1};  // the line whose dots it holds
        std::atomic<int> made{-1};    // the line that is done with the place
    };
    // A destination row's place: a line made waits there for its write.
    struct RowPlace {
        std::atomic<int> made{-1};  // the line whose file row it holds
        uint32_t end_state = 0;     // random state after that line's draws
    };
    // What a thread needs only while it links or colours one line.
    struct ThreadLines {
        std::span<int16_t> depth;  // depth_entries: the depth line being linked
        std::span<int16_t> line;   // a palette index per pixel: the line being coloured
    };
    LineSizes sizes;
    int window = 0;      // lines in flight; line y has place y % window
    int chunk = 0;       // rows read at a time; divides window
    int row_places = 0;  // destination rows; line y has row place y % row_places
    int write_rows = 0;  // rows written at a time, but for the last before a wrap or the end
    unsigned threads = 1;
    PageBlock memory;  // every span below lies in it
    std::unique_ptr<Slot[]> slots;
    std::unique_ptr<RowPlace[]> row_place_states;
    std::span<uint8_t> source_rows;               // window rows of the source file
    std::span<uint8_t> destination_rows;          // row_places rows of the destination file
    std::unique_ptr<ThreadLines[]> thread_lines;  // one per thread
    // One per thread; not zeroed, as the generator sets what it reads.
    std::unique_ptr<LineWorkspace[]> workspaces;
    std::vector<FineWorkspace> fine_workspaces;  // one per thread, for fine lines
};

// False when the memory cannot be had.
bool prepare_line_batches(LineBatches& batches, const LineSizes& sizes, unsigned threads);

// The threads' scratch for fine lines; false when the memory cannot be had.
bool prepare_fine_workspaces(LineBatches& batches, const FineLine& fine);

// Runs the loop over the lines: true when every line was written. Progress is shown after each
// line written.
bool run_line_batches(Host& host, const LineLoop& loop, RandomGenerator& random,
                      LineBatches& batches);

}  // namespace engine
