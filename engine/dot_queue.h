// The link ring of the line generator, kept as a queue: the dot indices of the last L pixels,
// oldest first, where L is the separation in effect. A narrowing of the separation drops the n
// oldest entries, a widening puts n new indices in front of the oldest, and each pixel takes the
// oldest entry and appends it as the newest. The entries are held as runs of consecutive indices,
// so a widening by n costs one run, not n entries, and every step is O(1) amortised.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/settings.h"
#include "engine/shift_table.h"

namespace engine {

inline constexpr uint32_t kDotQueueCapacity = 4096;  // runs; a run holds at least one entry
static_assert(kDotQueueCapacity > uint32_t(kMaxPatternWidth));

struct DotRun {
    int32_t first;  // first dot index of the run; the run holds first, first + 1, ...
    int32_t count;
};

struct DotQueue {
    std::array<DotRun, kDotQueueCapacity> runs;
    uint32_t head = 0;       // the run holding the oldest entry
    uint32_t run_count = 0;
};

inline constexpr uint32_t kDotQueueMask = kDotQueueCapacity - 1;

inline void clear_dot_queue(DotQueue& queue) {
    queue.head = 0;
    queue.run_count = 0;
}

// Appends `count` consecutive indices from `first` as the newest entries.
inline void push_newest(DotQueue& queue, int32_t first, int32_t count) {
    if (queue.run_count != 0) {
        DotRun& back = queue.runs[(queue.head + queue.run_count - 1) & kDotQueueMask];
        if (back.first + back.count == first) {
            back.count += count;
            return;
        }
    }
    queue.runs[(queue.head + queue.run_count) & kDotQueueMask] = DotRun{first, count};
    ++queue.run_count;
}

// Puts `count` consecutive indices from `first` in front of the oldest entry.
inline void push_oldest(DotQueue& queue, int32_t first, int32_t count) {
    queue.head = (queue.head - 1) & kDotQueueMask;
    queue.runs[queue.head] = DotRun{first, count};
    ++queue.run_count;
}

// Forgets the `count` oldest entries.
inline void drop_oldest(DotQueue& queue, int32_t count) {
    while (count > 0 && queue.run_count != 0) {
        DotRun& front = queue.runs[queue.head];
        if (front.count > count) {
            front.first += count;
            front.count -= count;
            return;
        }
        count -= front.count;
        queue.head = (queue.head + 1) & kDotQueueMask;
        --queue.run_count;
    }
}

// Takes the oldest entry and appends it as the newest: one pixel.
inline int32_t rotate_oldest(DotQueue& queue) {
    DotRun& front = queue.runs[queue.head];
    const int32_t index = front.first;
    ++front.first;
    if (--front.count == 0) {
        queue.head = (queue.head + 1) & kDotQueueMask;
        --queue.run_count;
    }
    push_newest(queue, index, 1);
    return index;
}

// Moves the `count` oldest entries, in order, behind the newest: what `count` pixels at a
// steady separation do to the ring.
inline void rotate_oldest_entries(DotQueue& queue, int32_t count) {
    while (count > 0) {
        const DotRun front = queue.runs[queue.head];
        const int32_t moved = front.count <= count ? front.count : count;
        if (moved == front.count) {
            queue.head = (queue.head + 1) & kDotQueueMask;
            --queue.run_count;
        } else {
            queue.runs[queue.head] = DotRun{front.first + moved, front.count - moved};
        }
        push_newest(queue, front.first, moved);
        count -= moved;
    }
}

// The dots of `count` pixels from `out` at a steady separation `length`: the first `length`
// pixels repeat the queue's entries oldest first, every later pixel repeats the pixel one
// separation to its left; the queue then holds the last `length` of them.
inline void emit_steady_pixels(DotQueue& queue, int32_t length, int32_t count, int32_t* out) {
    const int32_t fresh = count < length ? count : length;
    int32_t written = 0;
    for (uint32_t i = queue.head; written < fresh; i = (i + 1) & kDotQueueMask) {
        const DotRun run = queue.runs[i];
        const int32_t take = run.count < fresh - written ? run.count : fresh - written;
        for (int32_t j = 0; j < take; ++j) out[written + j] = run.first + j;
        written += take;
    }
    for (int32_t done = fresh; done < count;) {
        const int32_t chunk = count - done < length ? count - done : length;
        std::memcpy(out + done, out + done - length, sizeof(int32_t) * static_cast<std::size_t>(chunk));
        done += chunk;
    }
    rotate_oldest_entries(queue, count < length ? count : count % length);
}

// First position from `from` on whose shift differs from `shift` (the shift of `level`), or
// `width`: four positions of the same depth at a time where it can, then one by one.
inline int end_of_level(const int16_t* depth, int from, int width, int16_t level,
                        const ShiftTable& shifts, int shift) {
    int end = from;
    if (end < width && depth[end] == level) {
        const uint64_t pattern = 0x0001000100010001ull * static_cast<uint16_t>(level);
        for (uint64_t four; end + 4 <= width; end += 4) {
            std::memcpy(&four, depth + end, sizeof four);
            if (four != pattern) break;
        }
    }
    while (end < width && shifts[static_cast<uint8_t>(depth[end])] == shift) ++end;
    return end;
}

// The ring pass over one depth line: for x = 0..width-1, the separation follows the shift of
// depth[x]; a widening issues new dot indices from `next_new` upwards (and tells `on_grow` the
// pixel, the first new index and their number); dot_of_pixel[x] receives the dot of pixel x.
// The queue holds the ring as it starts, `length` entries, and `shift` is the shift of its
// start. Stretches of equal depth are done at once. Returns the next index that would be
// issued, that is the line's dot count when the ring started at 0.
template <class OnGrow>
int32_t link_pixels(const int16_t* depth, int width, const ShiftTable& shifts, int16_t shift,
                    int32_t length, int32_t next_new, DotQueue& queue, int32_t* dot_of_pixel,
                    OnGrow&& on_grow) {
    int previous = shift;
    for (int x = 0; x < width;) {
        const int16_t level = depth[x];
        const int current = shifts[static_cast<uint8_t>(level)];
        if (current > previous) {
            drop_oldest(queue, current - previous);
            length -= current - previous;
        } else if (current < previous) {
            const int32_t count = previous - current;
            push_oldest(queue, next_new, count);
            on_grow(x, next_new, count);
            next_new += count;
            length += count;
        }
        previous = current;
        const int end = end_of_level(depth, x + 1, width, level, shifts, current);
        if (end - x == 1)  // the common case on a busy line
            dot_of_pixel[x] = rotate_oldest(queue);
        else
            emit_steady_pixels(queue, length, end - x, dot_of_pixel + x);
        x = end;
    }
    return next_new;
}

}  // namespace engine
