// The link ring of the random-dot line generator, kept small. The ring holds the dot indices of
// the last L pixels, oldest first: a widening puts new indices in front of the oldest, a
// narrowing drops the oldest, and each pixel takes the oldest and appends it as the newest. So
// the ring is always some runs of new indices that no pixel has taken yet, in front, followed by
// the dots of the last pixels exactly as the output line holds them. Only the runs of new indices
// are kept, as a stack whose top holds the oldest entry; a pixel that finds the stack empty
// repeats the pixel one separation to its left in the output line. A widening costs one run, a
// narrowing pops what it drops, and a stretch of steady separation is a few copies.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "engine/dot_queue.h"
#include "engine/settings.h"
#include "engine/shift_table.h"

namespace engine {

inline constexpr uint32_t kFreshRunCapacity = 4096;  // a run holds at least one entry
static_assert(kFreshRunCapacity > uint32_t(kMaxPatternWidth));

struct FreshDots {
    std::array<DotRun, kFreshRunCapacity> runs;  // runs[count - 1] holds the oldest entry
    uint32_t count = 0;
};

// Drops up to `count` of the oldest entries that are new indices; the ring's remaining drops
// fall on pixels of the output line, which need no keeping.
inline void drop_fresh_dots(FreshDots& fresh, int32_t count) {
    while (count > 0 && fresh.count != 0) {
        DotRun& top = fresh.runs[fresh.count - 1];
        if (top.count > count) {
            top.first += count;
            top.count -= count;
            return;
        }
        count -= top.count;
        --fresh.count;
    }
}

// Gives up to `count` pixels from `out` on the new indices at the front of the ring, oldest
// first; returns how many.
inline int32_t take_fresh_dots(FreshDots& fresh, int32_t count, int32_t* out) {
    int32_t taken = 0;
    while (taken < count && fresh.count != 0) {
        DotRun& top = fresh.runs[fresh.count - 1];
        const int32_t take = std::min(top.count, count - taken);
        for (int32_t j = 0; j < take; ++j) out[taken + j] = top.first + j;
        taken += take;
        if (take == top.count) {
            --fresh.count;
        } else {
            top.first += take;
            top.count -= take;
        }
    }
    return taken;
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
// depth[x]; a widening issues new dot indices; dot_of_pixel[x] receives the dot of pixel x. The
// ring starts as `length` new indices 0, 1, ..., length - 1, and `shift` is the shift of its
// start. Stretches of equal shift are done at once. Returns the line's dot count.
inline int32_t link_pixels(const int16_t* depth, int width, const ShiftTable& shifts, int16_t shift,
                           int32_t length, FreshDots& fresh, int32_t* dot_of_pixel) {
    fresh.runs[0] = DotRun{0, length};
    fresh.count = 1;
    int32_t next_new = length;
    int previous = shift;
    for (int x = 0; x < width;) {
        const int16_t level = depth[x];
        const int current = shifts[static_cast<uint8_t>(level)];
        if (current > previous) {
            drop_fresh_dots(fresh, current - previous);
            length -= current - previous;
        } else if (current < previous) {
            const int32_t count = previous - current;
            fresh.runs[fresh.count++] = DotRun{next_new, count};
            next_new += count;
            length += count;
        }
        previous = current;
        const int end = end_of_level(depth, x + 1, width, level, shifts, current);
        int32_t* out = dot_of_pixel + x;
        const int32_t count = end - x;
        // The ring holds the last `length` pixels once its new indices are taken.
        for (int32_t done = take_fresh_dots(fresh, count, out); done < count;) {
            const int32_t chunk = std::min(count - done, length);
            std::memcpy(out + done, out + done - length,
                        sizeof(int32_t) * static_cast<std::size_t>(chunk));
            done += chunk;
        }
        x = end;
    }
    return next_new;
}

}  // namespace engine
