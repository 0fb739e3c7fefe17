// The link ring of the Dual-Image generator, kept as a queue: the dot indices of the last L
// pixels, oldest first, where L is the separation in effect. A narrowing of the separation drops
// the n oldest entries, a widening puts n new indices in front of the oldest, and each pixel
// takes the oldest entry and appends it as the newest. The entries are held as runs of
// consecutive indices, so a widening by n costs one run, not n entries, and every step is O(1)
// amortised.
#pragma once

#include <array>
#include <cstdint>

#include "engine/settings.h"

namespace engine {

inline constexpr uint32_t kDotQueueCapacity = 4096;  // runs; a run holds at least one entry
static_assert(kDotQueueCapacity > uint32_t(kMaxPatternWidth));

struct DotRun {
    int32_t first;  // first dot index of the run; the run holds first, first + 1, ...
    int32_t count;
};

// Capacity: a power of two, more runs than the queue ever holds entries.
template <uint32_t Capacity>
struct DotQueueOf {
    static_assert((Capacity & (Capacity - 1)) == 0);
    static constexpr uint32_t kMask = Capacity - 1;
    std::array<DotRun, Capacity> runs;
    uint32_t head = 0;  // the run holding the oldest entry
    uint32_t run_count = 0;
};
using DotQueue = DotQueueOf<kDotQueueCapacity>;

template <class Queue>
inline void clear_dot_queue(Queue& queue) {
    queue.head = 0;
    queue.run_count = 0;
}

// Appends `count` consecutive indices from `first` as the newest entries.
template <class Queue>
inline void push_newest(Queue& queue, int32_t first, int32_t count) {
    if (queue.run_count != 0) {
        DotRun& back = queue.runs[(queue.head + queue.run_count - 1) & Queue::kMask];
        if (back.first + back.count == first) {
            back.count += count;
            return;
        }
    }
    queue.runs[(queue.head + queue.run_count) & Queue::kMask] = DotRun{first, count};
    ++queue.run_count;
}

// Puts `count` consecutive indices from `first` in front of the oldest entry.
template <class Queue>
inline void push_oldest(Queue& queue, int32_t first, int32_t count) {
    queue.head = (queue.head - 1) & Queue::kMask;
    queue.runs[queue.head] = DotRun{first, count};
    ++queue.run_count;
}

// Forgets the `count` oldest entries.
template <class Queue>
inline void drop_oldest(Queue& queue, int32_t count) {
    while (count > 0 && queue.run_count != 0) {
        DotRun& front = queue.runs[queue.head];
        if (front.count > count) {
            front.first += count;
            front.count -= count;
            return;
        }
        count -= front.count;
        queue.head = (queue.head + 1) & Queue::kMask;
        --queue.run_count;
    }
}

// Takes the oldest entry and appends it as the newest: one pixel.
template <class Queue>
inline int32_t rotate_oldest(Queue& queue) {
    DotRun& front = queue.runs[queue.head];
    const int32_t index = front.first;
    ++front.first;
    if (--front.count == 0) {
        queue.head = (queue.head + 1) & Queue::kMask;
        --queue.run_count;
    }
    push_newest(queue, index, 1);
    return index;
}

}  // namespace engine
