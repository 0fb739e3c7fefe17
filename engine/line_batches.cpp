// Line batches: reading, generating and writing a batch are three functions; the loop runs them
// one after the other on the calling thread, or as a pipeline of three threads.
#include "engine/line_batches.h"

#include <algorithm>
#include <new>
#include <thread>

#include "engine/depth_line.h"
#include "engine/working_blocks.h"

namespace engine {
namespace {

using Batch = LineBatches::Batch;
using Slot = LineBatches::Slot;
using Stage = LineBatches::Stage;

template <class T>
std::unique_ptr<T[]> allocate_zeroed(std::size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

void link_slot(const LineLoop& loop, Slot& slot, LineWorkspace& workspace) {
    const int width = loop.params->width;
    const std::span<int16_t> depth(slot.depth.get(), kOverlayEntries);
    const int depth_count = width + loop.settings->pattern_width;
    if (loop.filter) filter_depth_line(depth, depth_count);
    if (loop.settings->converging) invert_depth_line(depth, depth_count);
    slot.dot_count = link_line(*loop.params, depth, workspace.queue, {slot.dots.get(), std::size_t(width)});
}

void color_slot(const LineLoop& loop, int y, Slot& slot, LineWorkspace& workspace) {
    const int width = loop.params->width;
    const std::span<int16_t> line(slot.line.get(), kLineArrayEntries);
    RandomGenerator random{slot.start_state};
    color_line(*loop.params, slot.dot_count, y, random, workspace, {slot.dots.get(), std::size_t(width)}, line);
    if (loop.settings->guide_dots && y < loop.guide_lines)
        draw_guide_dots(line, width, loop.settings->pattern_width, loop.guide_lines);
}

int batch_lines(const LineBatches& batches) { return static_cast<int>(batches.batches[0].slots.size()); }
int batch_count(const LineBatches& batches, int height) {
    return (height + batch_lines(batches) - 1) / batch_lines(batches);
}

// Reads the lines of batch `index` into `batch`; false when a read failed.
bool read_batch(const LineLoop& loop, LineBatches& batches, int index, int height, Batch& batch) {
    batch.first = index * batch_lines(batches);
    batch.count = std::min(batch_lines(batches), height - batch.first);
    batch.held.messages.clear();
    const std::span<uint8_t> scratch(batches.read_block.get(), kImageLineBytes);
    batch.readable = 0;
    while (batch.readable < batch.count &&
           loop.read_line(batch.held, batch.first + batch.readable,
                          {batch.slots[batch.readable].depth.get(), kOverlayEntries}, scratch))
        ++batch.readable;
    return batch.readable == batch.count;
}

// Links and colours the lines read; `state` is the random state before the batch's draws and
// becomes the state after them.
void generate_batch(const LineLoop& loop, LineBatches& batches, Batch& batch, uint32_t& state) {
    batches.pool->run(batch.readable, [&](int i, unsigned thread) {
        link_slot(loop, batch.slots[i], batches.workspaces[thread]);
    });
    for (int i = 0; i < batch.readable; ++i) {
        Slot& slot = batch.slots[i];
        slot.start_state = state;
        state = slot.end_state = apply_jump(random_jump(static_cast<uint64_t>(slot.dot_count)), state);
    }
    batches.pool->run(batch.readable, [&](int i, unsigned thread) {
        color_slot(loop, batch.first + i, batch.slots[i], batches.workspaces[thread]);
    });
}

// Writes the lines generated, then passes on the messages of a failed read. False when the loop
// ends here.
bool write_batch(Host& host, const LineLoop& loop, int height, const Batch& batch,
                 RandomGenerator& random) {
    for (int i = 0; i < batch.readable; ++i) {
        const Slot& slot = batch.slots[i];
        random.state = slot.end_state;  // line i has been generated
        if (!loop.write_line(batch.first + i, {slot.line.get(), kLineArrayEntries})) return false;
        host.show_progress(batch.first + i, height);
    }
    if (batch.readable == batch.count) return true;
    batch.held.pass_on(host);
    return false;
}

bool run_on_one_thread(Host& host, const LineLoop& loop, int height, RandomGenerator& random,
                       LineBatches& batches) {
    Batch& batch = batches.batches[0];
    uint32_t state = random.state;
    for (int index = 0; index < batch_count(batches, height); ++index) {
        read_batch(loop, batches, index, height, batch);
        generate_batch(loop, batches, batch, state);
        if (!write_batch(host, loop, height, batch, random)) return false;
    }
    return true;
}

// Waits until batch `index` has reached `stage` in its place, or the loop stops; false then.
bool wait_for(LineBatches& batches, int index, Stage stage) {
    Batch& batch = batches.batches[index % kPipelineBatches];
    std::unique_lock lock(batches.mutex);
    batches.changed.wait(lock, [&] {
        return batches.stopping || (stage == Stage::Free ? batch.stage == Stage::Free
                                                         : batch.index == index && batch.stage == stage);
    });
    return !batches.stopping;
}

// Batch `index` has reached `stage` in its place.
void set_stage(LineBatches& batches, int index, Stage stage) {
    {
        std::lock_guard lock(batches.mutex);
        Batch& batch = batches.batches[index % kPipelineBatches];
        batch.index = index;
        batch.stage = stage;
    }
    batches.changed.notify_all();
}

void stop_pipeline(LineBatches& batches) {
    {
        std::lock_guard lock(batches.mutex);
        batches.stopping = true;
    }
    batches.changed.notify_all();
}

bool run_pipelined(Host& host, const LineLoop& loop, int height, RandomGenerator& random,
                   LineBatches& batches) {
    const int count = batch_count(batches, height);
    batches.stopping = false;
    for (Batch& batch : batches.batches) batch.stage = Stage::Free;

    std::thread reader([&] {
        for (int index = 0; index < count && wait_for(batches, index, Stage::Free); ++index) {
            Batch& batch = batches.batches[index % kPipelineBatches];
            const bool all_read = read_batch(loop, batches, index, height, batch);
            set_stage(batches, index, Stage::Read);
            if (!all_read) return;
        }
    });
    std::thread generator([&, state = random.state]() mutable {
        for (int index = 0; index < count && wait_for(batches, index, Stage::Read); ++index) {
            Batch& batch = batches.batches[index % kPipelineBatches];
            generate_batch(loop, batches, batch, state);
            const bool last = batch.readable < batch.count;  // the batch is not ours once passed on
            set_stage(batches, index, Stage::Generated);
            if (last) return;
        }
    });

    bool all_written = true;
    for (int index = 0; index < count && all_written; ++index) {
        wait_for(batches, index, Stage::Generated);
        Batch& batch = batches.batches[index % kPipelineBatches];
        all_written = write_batch(host, loop, height, batch, random);
        set_stage(batches, index, Stage::Free);
    }
    stop_pipeline(batches);
    reader.join();
    generator.join();
    return all_written;
}

}  // namespace

void HeldMessages::message_box(std::string_view text, std::string_view caption, MessageIcon icon) {
    messages.push_back({std::string(text), std::string(caption), icon});
}

void HeldMessages::pass_on(Host& host) const {
    for (const Message& m : messages) host.message_box(m.text, m.caption, m.icon);
}

bool prepare_line_batches(LineBatches& batches, int width, int height, int pattern_width,
                          unsigned threads) {
    const int lines = std::min(std::clamp(kBatchPixels / std::max(width, 1), kMinBatchLines, kMaxBatchLines),
                               std::max(height, 1));
    batches.batches = std::vector<Batch>(threads > 1 ? kPipelineBatches : 1);
    for (Batch& batch : batches.batches) {
        batch.slots.resize(static_cast<std::size_t>(lines));
        for (Slot& slot : batch.slots) {
            slot.depth = allocate_zeroed<int16_t>(kOverlayEntries);
            // Every dot index is written before it is read.
            slot.dots.reset(new (std::nothrow) int32_t[static_cast<std::size_t>(std::max(width, 1))]);
            slot.line = allocate_zeroed<int16_t>(kLineArrayEntries);
            if (!slot.depth || !slot.dots || !slot.line) return false;
        }
    }
    batches.read_block = allocate_zeroed<uint8_t>(kImageLineBytes);
    if (!batches.read_block) return false;
    batches.pool = std::make_unique<WorkerPool>(threads);
    batches.workspaces.resize(batches.pool->threads());
    for (LineWorkspace& workspace : batches.workspaces) prepare_line_workspace(workspace, width, pattern_width);
    return true;
}

bool run_line_batches(Host& host, const LineLoop& loop, int height, RandomGenerator& random,
                      LineBatches& batches) {
    if (height <= 0) return true;
    if (batches.pool->threads() == 1) return run_on_one_thread(host, loop, height, random, batches);
    return run_pipelined(host, loop, height, random, batches);
}

}  // namespace engine
