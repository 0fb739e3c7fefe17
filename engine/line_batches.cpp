#include "engine/line_batches.h"

#include <algorithm>
#include <new>
#include <string>

#include "engine/depth_line.h"
#include "engine/working_blocks.h"

namespace engine {
namespace {

template <class T>
std::unique_ptr<T[]> allocate_zeroed(std::size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// Holds the messages of a batch's reads until the lines before them are written, so that they
// reach the host where a line-by-line loop would have shown them.
struct HeldMessages final : Host {
    struct Message {
        std::string text, caption;
        MessageIcon icon;
    };
    std::vector<Message> messages;

    void message_box(std::string_view text, std::string_view caption, MessageIcon icon) override {
        messages.push_back({std::string(text), std::string(caption), icon});
    }
    void clear_status_area() override {}
    void show_progress(int, int) override {}
    void pass_on(Host& host) const {
        for (const Message& m : messages) host.message_box(m.text, m.caption, m.icon);
    }
};

void link_slot(const LineLoop& loop, LineBatches::Slot& slot, LineWorkspace& workspace) {
    const int width = loop.params->width;
    const std::span<int16_t> depth(slot.depth.get(), kOverlayEntries);
    const int depth_count = width + loop.settings->pattern_width;
    if (loop.filter) filter_depth_line(depth, depth_count);
    if (loop.settings->converging) invert_depth_line(depth, depth_count);
    slot.dot_count = link_line(*loop.params, depth, workspace.queue, {slot.dots.get(), std::size_t(width)});
}

void color_slot(const LineLoop& loop, int y, LineBatches::Slot& slot, LineWorkspace& workspace) {
    const int width = loop.params->width;
    const std::span<int16_t> line(slot.line.get(), kLineArrayEntries);
    RandomGenerator random{slot.start_state};
    color_line(*loop.params, slot.dot_count, y, random, workspace, {slot.dots.get(), std::size_t(width)}, line);
    if (loop.settings->guide_dots && y < loop.guide_lines)
        draw_guide_dots(line, width, loop.settings->pattern_width, loop.guide_lines);
}

}  // namespace

bool prepare_line_batches(LineBatches& batches, int width, int height, int pattern_width,
                          unsigned threads) {
    const int lines = std::clamp(kBatchPixels / std::max(width, 1), kMinBatchLines, kMaxBatchLines);
    batches.slots.resize(static_cast<std::size_t>(std::min(lines, std::max(height, 1))));
    for (LineBatches::Slot& slot : batches.slots) {
        slot.depth = allocate_zeroed<int16_t>(kOverlayEntries);
        // Every dot index is written before it is read.
        slot.dots.reset(new (std::nothrow) int32_t[static_cast<std::size_t>(std::max(width, 1))]);
        slot.line = allocate_zeroed<int16_t>(kLineArrayEntries);
        if (!slot.depth || !slot.dots || !slot.line) return false;
    }
    batches.pool = std::make_unique<WorkerPool>(threads);
    batches.workspaces.resize(batches.pool->threads());
    for (LineWorkspace& workspace : batches.workspaces) prepare_line_workspace(workspace, width, pattern_width);
    return true;
}

bool run_line_batches(Host& host, const LineLoop& loop, int height, RandomGenerator& random,
                      LineBatches& batches) {
    const int batch_lines = static_cast<int>(batches.slots.size());
    for (int first = 0; first < height; first += batch_lines) {
        const int count = std::min(batch_lines, height - first);
        HeldMessages held;
        int readable = 0;
        while (readable < count &&
               loop.read_line(held, first + readable, {batches.slots[readable].depth.get(), kOverlayEntries}))
            ++readable;

        batches.pool->run(readable, [&](int i, unsigned thread) {
            link_slot(loop, batches.slots[i], batches.workspaces[thread]);
        });
        uint32_t state = random.state;
        for (int i = 0; i < readable; ++i) {
            LineBatches::Slot& slot = batches.slots[i];
            slot.start_state = state;
            state = slot.end_state = apply_jump(random_jump(static_cast<uint64_t>(slot.dot_count)), state);
        }
        batches.pool->run(readable, [&](int i, unsigned thread) {
            color_slot(loop, first + i, batches.slots[i], batches.workspaces[thread]);
        });

        for (int i = 0; i < readable; ++i) {
            const LineBatches::Slot& slot = batches.slots[i];
            random.state = slot.end_state;  // line i has been generated
            if (!loop.write_line(first + i, {slot.line.get(), kLineArrayEntries})) return false;
            host.show_progress(first + i, height);
        }
        if (readable < count) {
            held.pass_on(host);
            return false;
        }
    }
    return true;
}

}  // namespace engine
