// Line batches. Every thread runs the same loop: take the first task that is free (write the
// rows made, read the next rows, colour the oldest linked line, link the oldest line read), else
// wait for news; the calling thread also shows the progress of the lines written and the
// messages. Tasks are claimed with atomic counters in line order; reading and writing are done by
// one thread at a time, and the random states of the lines are chained in line order by
// whichever thread links the line that completes the chain. So no stage waits for one particular
// thread, which on a busy machine may not get a processor for a while. A waiting thread spins a
// little before it sleeps, since the next news is usually a few microseconds away.
#include "engine/line_batches.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

#include "engine/depth_line.h"
#include "engine/dual_line_generator.h"
#include "engine/trace.h"
#include "engine/worker_pool.h"
#include "engine/working_blocks.h"

namespace engine {
namespace {

using Slot = LineBatches::Slot;

inline constexpr int kSpinChecks = 2000;  // looks at the news before sleeping

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// The state of one run of the loop, shared by its threads.
struct Run {
    Run(Host& host, const LineLoop& loop, LineBatches& batches, uint32_t state)
        : host(host),
          loop(loop),
          batches(batches),
          height(batches.sizes.height),
          chain_state(state) {}

    Host& host;
    const LineLoop& loop;
    LineBatches& batches;
    const int height;

    alignas(64) std::atomic<int> read_end{0};  // lines read
    std::atomic<bool> read_failed{false};      // no line from read_end on will be read
    std::atomic_flag reading;                  // held by the thread that reads
    HeldMessages read_messages;                // of the reads, shown after the lines before

    alignas(64) std::atomic<int> next_link{0};   // the next line to claim for linking
    alignas(64) std::atomic_flag chaining;       // held by the thread that chains states
    uint32_t chain_state;                        // random state after the lines chained
    std::atomic<int> chained{0};                 // lines whose random states are known
    alignas(64) std::atomic<int> next_color{0};  // the next line to claim for colouring
    alignas(64) std::atomic<int> written{0};     // lines written whole
    std::atomic<bool> write_failed{false};       // line `written` could not be written whole
    std::atomic_flag writing;                    // held by the thread that writes
    std::atomic<bool> stopping{false};
    std::atomic<bool> stop_reading{false};  // the host asked to stop: the next read ends the lines

    // News: every change another thread may wait for counts one up.
    alignas(64) std::atomic<uint64_t> news{0};
    std::atomic<int> sleepers{0};
    std::mutex mutex;
    std::condition_variable changed;

    Slot& slot(int y) { return batches.slots[std::size_t(y % batches.window)]; }
    LineBatches::RowPlace& row_place(int y) {
        return batches.row_place_states[std::size_t(y % batches.row_places)];
    }
};

void announce(Run& run) {
    run.news.fetch_add(1);
    if (run.sleepers.load() > 0) {
        std::lock_guard lock(run.mutex);
        run.changed.notify_all();
    }
}

// Returns when there is news since `seen`. A sleeper counts itself before it looks, and an
// announcer looks for sleepers after it counts the news: one of them sees the other.
void wait_for_news(Run& run, uint64_t seen) {
    for (int i = 0; i < kSpinChecks; ++i) {
        if (run.news.load() != seen) return;
        pause_briefly();
    }
    std::unique_lock lock(run.mutex);
    run.sleepers.fetch_add(1);
    run.changed.wait(lock, [&] { return run.news.load() != seen; });
    run.sleepers.fetch_sub(1);
}

// Rows of the next chunk: whole when their places are free (their lines of the previous turn
// are made, and the lines of their row places' previous turn written), and not past the end.
int rows_to_read(Run& run) {
    const int first = run.read_end.load();
    const int count = std::min(run.batches.chunk, run.height - first);
    if (count <= 0 || run.read_failed.load() ||
        first + count > run.written.load() + run.batches.row_places)
        return 0;
    const int window = run.batches.window;
    for (int y = std::max(first, window); y < first + count; ++y)
        if (run.slot(y).made.load() != y - window) return 0;
    return count;
}

void read_chunk(Run& run, int count) {
    const LineBatches& batches = run.batches;
    const int first = run.read_end.load();
    const std::size_t row_bytes = batches.sizes.source_row_bytes;
    const std::span<uint8_t> rows = batches.source_rows.subspan(
        std::size_t(first % batches.window) * row_bytes, std::size_t(count) * row_bytes);
    // A stop ends the lines where a failed read would, without a message.
    const int got =
        run.stop_reading.load() ? 0 : run.loop.read_rows(run.read_messages, count, rows);
    run.read_end.store(first + got);  // before the failure: whoever sees it sees the last line
    if (got < count) run.read_failed.store(true);
}

// Does the `pending()` lines with `act`, one thread at a time: a thread that finds `busy` held
// leaves the work, and the holder looks again after it lets go, so no line that became ready is
// left waiting. True when this thread did some.
template <class Pending, class Act>
bool do_alone(Run& run, std::atomic_flag& busy, Pending pending, Act act) {
    while (pending() > 0) {
        if (busy.test_and_set()) return false;
        const int count = pending();
        if (count > 0) act(count);
        busy.clear();
        if (count > 0) {
            announce(run);
            return true;
        }
    }
    return false;
}

bool try_read(Run& run) {
    return do_alone(
        run, run.reading, [&run] { return rows_to_read(run); },
        [&run](int count) { read_chunk(run, count); });
}

// Claims the next line of a stage: the counter moves on only below `limit`.
int claim_line(std::atomic<int>& next, const std::atomic<int>& limit) {
    int y = next.load();
    do {
        if (y >= limit.load()) return -1;
    } while (!next.compare_exchange_weak(y, y + 1));
    return y;
}

// Gives the lines linked, in order from the first unchained one, their random states. Whoever
// finds the chain busy leaves it; the chainer looks again after it lets go.
void chain_states(Run& run) {
    for (;;) {
        if (run.chaining.test_and_set()) return;
        const int first = run.chained.load();
        int y = first;
        for (; y < run.height && run.slot(y).linked.load() == y; ++y) {
            Slot& slot = run.slot(y);
            slot.start_state = run.chain_state;
            run.chain_state = apply_jump(random_jump(uint64_t(slot.dot_count)), run.chain_state);
            slot.end_state = run.chain_state;
        }
        run.chained.store(y);
        run.chaining.clear();
        if (y != first) announce(run);
        if (y >= run.height || run.slot(y).linked.load() != y) return;
    }
}

// The depth line as the settings ask: smoothed, then inverted for cross-eyed viewing.
void prepare_depth_line(const LineLoop& loop, const LineSizes& sizes, std::span<int16_t> depth) {
    const int depth_count = sizes.width + sizes.pattern_width;
    if (loop.filter) filter_depth_line(depth, depth_count);
    if (loop.settings->converging) invert_depth_line(depth, depth_count);
}

std::span<uint8_t> destination_row(Run& run, int y) {
    const LineBatches& batches = run.batches;
    const std::size_t row_bytes = batches.sizes.destination_row_bytes;
    return batches.destination_rows.subspan(std::size_t(y % batches.row_places) * row_bytes,
                                            row_bytes);
}

// Line y's file row is made: it waits for its write, and its place takes the next line.
void finish_line(Run& run, int y) {
    LineBatches::RowPlace& place = run.row_place(y);
    place.end_state = run.slot(y).end_state;
    place.made.store(y);
    run.slot(y).made.store(y);
    announce(run);
}

// A Dual-Image line: its background columns, then at once its file row.
void make_dual_line(Run& run, int y, unsigned thread, std::span<int16_t> depth,
                    std::span<const uint16_t> precise) {
    const LineLoop& loop = run.loop;
    LineBatches& batches = run.batches;
    const LineSizes& sizes = batches.sizes;
    std::span<const int16_t> columns;
    if (loop.fine) {
        columns =
            link_fine_dual_line(*loop.fine, depth, y, batches.fine_workspaces[thread], precise);
    } else {
        prepare_depth_line(loop, sizes, depth);
        const std::span<int16_t> line =
            batches.thread_lines[thread].line.first(std::size_t(sizes.width));
        generate_dual_line(*loop.params->shifts, sizes.pattern_width, depth, sizes.width,
                           batches.workspaces[thread].queue, line);
        columns = line;
    }
    loop.pack_dual_row(y, columns, destination_row(run, y));
    finish_line(run, y);
}

bool try_link(Run& run, unsigned thread) {
    const int y = claim_line(run.next_link, run.read_end);
    if (y < 0) return false;
    const LineLoop& loop = run.loop;
    LineBatches& batches = run.batches;
    const LineSizes& sizes = batches.sizes;
    Slot& slot = run.slot(y);
    const std::span<int16_t> depth = batches.thread_lines[thread].depth;
    const std::span<const uint8_t> row = batches.source_rows.subspan(
        std::size_t(y % batches.window) * sizes.source_row_bytes, sizes.source_row_bytes);
    loop.decode_row(row, depth);
    std::span<const uint16_t> precise;
    if (loop.fine && loop.decode_precise) {
        FineWorkspace& workspace = batches.fine_workspaces[thread];
        loop.decode_precise(row, workspace.precise);
        precise = workspace.precise;
    }
    if (loop.pack_dual_row) {
        make_dual_line(run, y, thread, depth, precise);
        return true;
    }
    if (loop.fine) {
        slot.dot_count =
            link_fine_line(*loop.fine, depth, y, batches.fine_workspaces[thread],
                           slot.dots.first(std::size_t(loop.fine->positions)), precise);
    } else {
        prepare_depth_line(loop, sizes, depth);
        slot.dot_count = link_line(*loop.params, depth, batches.workspaces[thread].fresh,
                                   slot.dots.first(std::size_t(sizes.width)));
    }
    slot.linked.store(y);
    chain_states(run);
    return true;
}

bool try_color(Run& run, unsigned thread) {
    const int y = claim_line(run.next_color, run.chained);
    if (y < 0) return false;
    const LineLoop& loop = run.loop;
    LineBatches& batches = run.batches;
    const int width = batches.sizes.width;
    Slot& slot = run.slot(y);
    const std::span<int16_t> line = batches.thread_lines[thread].line;
    RandomGenerator random{slot.start_state};
    const std::span<uint8_t> row = destination_row(run, y);
    const int guide_lines = loop.settings->guide_dots ? loop.guide_lines : 0;
    if (loop.fine && loop.fine->subpixels > 1) {
        color_fine_line(*loop.fine, slot.dot_count, y, guide_lines, random,
                        batches.fine_workspaces[thread],
                        slot.dots.first(std::size_t(loop.fine->positions)), row);
    } else {
        color_line(*loop.params, slot.dot_count, y, random, batches.workspaces[thread],
                   slot.dots.first(std::size_t(width)), line);
        if (y < guide_lines)
            draw_guide_dots(line, width, loop.settings->pattern_width, guide_lines);
        loop.pack_row(line, row);
    }
    finish_line(run, y);
    return true;
}

// Lines made from the first unwritten one on, up to the end of the row places. They go out
// write_rows rows at a time, or all that is left before the end of the row places or of the
// lines that will be read: a write costs a call into the system, and rows written as soon as
// they are made would go out one or two at a time while the machine is busy.
int lines_to_write(Run& run) {
    if (run.write_failed.load()) return 0;
    const LineBatches& batches = run.batches;
    const int first = run.written.load();
    const int last = run.read_failed.load() ? run.read_end.load() : run.height;
    const int end = std::min(last, first - first % batches.row_places + batches.row_places);
    int count = 0;
    while (first + count < end && run.row_place(first + count).made.load() == first + count)
        ++count;
    return count >= batches.write_rows || first + count == end ? count : 0;
}

void write_lines(Run& run, int count) {
    const LineBatches& batches = run.batches;
    const int first = run.written.load();
    const std::size_t row_bytes = batches.sizes.destination_row_bytes;
    const std::size_t bytes = run.loop.write_rows(batches.destination_rows.subspan(
        std::size_t(first % batches.row_places) * row_bytes, std::size_t(count) * row_bytes));
    const int whole = int(bytes / row_bytes);
    run.written.store(first + whole);  // before the failure: whoever sees it sees the count
    if (whole < count) run.write_failed.store(true);
}

bool try_write(Run& run) {
    return do_alone(
        run, run.writing, [&run] { return lines_to_write(run); },
        [&run](int count) { write_lines(run, count); });
}

bool try_task(Run& run, unsigned thread) {
    return try_write(run) || try_read(run) || try_color(run, thread) || try_link(run, thread);
}

// Every line that will be read has been claimed for its last stage: colouring, or for a
// Dual-Image line linking.
bool all_claimed(Run& run) {
    const bool failed = run.read_failed.load();
    const std::atomic<int>& last_stage = run.loop.pack_dual_row ? run.next_link : run.next_color;
    return last_stage.load() >= (failed ? run.read_end.load() : run.height);
}

void work(Run& run, unsigned thread) {
    while (!run.stopping.load()) {
        const uint64_t seen = run.news.load();
        if (try_task(run, thread)) continue;
        if (all_claimed(run) && lines_to_write(run) == 0) return;
        wait_for_news(run, seen);
    }
}

// The calling thread: shows the progress of the lines written, in order, and then the messages
// of the failure that ends the loop, if one does; between those it does tasks like every other
// thread. Returns the lines made: those written, and a line whose write failed.
int follow_lines(Run& run) {
    int shown = 0;
    for (;;) {
        const uint64_t seen = run.news.load();
        const bool write_failed = run.write_failed.load();
        for (const int written = run.written.load(); shown < written; ++shown)
            run.host.show_progress(shown, run.height);
        if (!run.stop_reading.load() && run.host.stop_requested()) {
            run.stop_reading.store(true);
            announce(run);
        }
        if (write_failed) {
            run.loop.show_write_failure(run.host);
            return shown + 1;
        }
        if (shown == run.height) return shown;
        if (run.read_failed.load() && shown == run.read_end.load()) {
            run.read_messages.pass_on(run.host);
            return shown;
        }
        if (!try_task(run, 0)) wait_for_news(run, seen);
    }
}

}  // namespace

unsigned worker_thread_count(unsigned requested) {
    if (requested == 0) requested = thread_budget();
    return std::min(requested, kMaxWorkerThreads);
}

int window_lines(int width, unsigned threads) {
    const int pixels = kWindowPixelsPerThread * int(std::clamp(threads, 1u, kMaxWorkerThreads));
    return std::clamp(pixels / std::max(width, 1), kMinWindowLines, kMaxWindowLines);
}

int rows_per_read(int width, unsigned threads) {
    return std::max(1, window_lines(width, threads) / kChunksPerWindow);
}

void HeldMessages::message_box(std::string_view text, std::string_view caption, MessageIcon icon) {
    messages.push_back({std::string(text), std::string(caption), icon});
}

void HeldMessages::pass_on(Host& host) const {
    for (const Message& m : messages) host.message_box(m.text, m.caption, m.icon);
}

namespace {

// Carves consecutive parts out of one block; each part starts on a cache line of its own, so
// that threads writing neighbouring parts do not share one.
struct Carving {
    std::size_t size = 0;
    std::byte* base = nullptr;  // null while the parts are only measured

    template <class T>
    std::span<T> take(std::size_t count) {
        size = (size + kCacheLine - 1) / kCacheLine * kCacheLine;
        T* part = base ? reinterpret_cast<T*>(base + size) : nullptr;
        size += count * sizeof(T);
        return {part, base ? count : 0};
    }
    static constexpr std::size_t kCacheLine = 64;
};

// Lays the places' dots, the rows and the threads' lines out in `carving`.
void carve_lines(LineBatches& batches, Carving& carving, std::size_t positions) {
    const LineSizes& sizes = batches.sizes;
    for (int i = 0; i < batches.window; ++i)
        batches.slots[std::size_t(i)].dots = carving.take<int32_t>(positions);
    batches.source_rows =
        carving.take<uint8_t>(std::size_t(batches.window) * sizes.source_row_bytes);
    batches.destination_rows =
        carving.take<uint8_t>(std::size_t(batches.row_places) * sizes.destination_row_bytes);
    for (unsigned t = 0; t < batches.threads; ++t) {
        batches.thread_lines[t].depth =
            carving.take<int16_t>(std::max<std::size_t>(sizes.depth_entries, 1));
        batches.thread_lines[t].line = carving.take<int16_t>(std::size_t(std::max(sizes.width, 1)));
    }
}

}  // namespace

bool prepare_line_batches(LineBatches& batches, const LineSizes& sizes, unsigned threads) {
    batches.sizes = sizes;
    const std::size_t width = std::size_t(std::max(sizes.width, 1));
    const std::size_t positions = width * std::size_t(std::max(sizes.subpixels, 1));
    batches.threads = std::clamp(threads, 1u, kMaxWorkerThreads);
    batches.chunk = rows_per_read(int(positions), batches.threads);
    const int height_in_chunks = (std::max(sizes.height, 1) + batches.chunk - 1) / batches.chunk;
    batches.window = batches.chunk * std::min(kChunksPerWindow, height_in_chunks);
    // With threads, the writer is the loop's slowest stage, and rows go out in large writes: room
    // for the lines in flight, for a write under way and for the next one filling up. A thread
    // alone would only pay for the fresh pages of that room.
    const std::size_t row_bytes = std::max<std::size_t>(sizes.destination_row_bytes, 1);
    batches.write_rows =
        batches.threads == 1
            ? batches.chunk
            : std::max(batches.chunk, int((kWriteBytes + row_bytes - 1) / row_bytes));
    batches.row_places = std::max(batches.window, std::min(batches.window + 2 * batches.write_rows,
                                                           std::max(sizes.height, 1)));

    batches.slots.reset(new (std::nothrow) Slot[std::size_t(batches.window)]);
    batches.row_place_states.reset(new (std::nothrow)
                                       LineBatches::RowPlace[std::size_t(batches.row_places)]);
    batches.thread_lines.reset(new (std::nothrow) LineBatches::ThreadLines[batches.threads]);
    batches.workspaces.reset(new (std::nothrow) LineWorkspace[batches.threads]);
    if (!batches.slots || !batches.row_place_states || !batches.thread_lines || !batches.workspaces)
        return false;
    Carving measure;
    carve_lines(batches, measure, positions);
    batches.memory = allocate_pages(measure.size);
    if (!batches.memory) return false;
    Carving carving{0, batches.memory.get()};
    carve_lines(batches, carving, positions);
    for (unsigned t = 0; t < batches.threads; ++t)
        prepare_line_workspace(batches.workspaces[t], sizes.width, sizes.pattern_width);
    return true;
}

bool prepare_fine_workspaces(LineBatches& batches, const FineLine& fine) {
    batches.fine_workspaces.resize(batches.threads);
    for (FineWorkspace& workspace : batches.fine_workspaces)
        if (!prepare_fine_workspace(workspace, fine)) return false;
    return true;
}

bool run_line_batches(Host& host, const LineLoop& loop, RandomGenerator& random,
                      LineBatches& batches) {
    if (batches.sizes.height <= 0) return true;
    TraceStage stage("lines");
    Run run(host, loop, batches, random.state);
    // A stop asked for before the first line ends the job before any helper starts.
    if (host.stop_requested()) return false;
    // The other threads' shares are offered to the pool; a share no worker takes is done
    // without, since every thread (the calling one included) does whatever task is free.
    WorkGroup helpers;
    for (unsigned thread = 1; thread < batches.threads; ++thread)
        helpers.offer([&run, thread] { work(run, thread); });
    const int made = follow_lines(run);
    run.stopping.store(true);
    announce(run);
    helpers.withdraw();
    stage.threads = helpers.peak_on_workers() + 1;
    // The random sequence moves on by the draws of the lines made (Dual-Image lines draw none).
    // The row place of the last one still holds its state: the line one turn of the row places
    // later is never read, being past the end, past a failed read, or at or behind a line whose
    // write failed.
    if (made > 0 && !loop.pack_dual_row) random.state = run.row_place(made - 1).end_state;
    return run.written.load() == run.height;
}

}  // namespace engine
