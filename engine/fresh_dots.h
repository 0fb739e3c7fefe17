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

// The ring never holds more entries than the longest separation it meets, so it needs fewer
// runs than that.
template <uint32_t Capacity>
struct FreshDotRuns {
    std::array<DotRun, Capacity> runs;  // runs[count - 1] holds the oldest entry
    uint32_t count = 0;
};
using FreshDots = FreshDotRuns<kFreshRunCapacity>;

// Drops up to `count` of the oldest entries that are new indices; the ring's remaining drops
// fall on pixels of the output line, which need no keeping.
template <class Fresh>
inline void drop_fresh_dots(Fresh& fresh, int32_t count) {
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
template <class Fresh>
inline int32_t take_fresh_dots(Fresh& fresh, int32_t count, int32_t* out) {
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

// The ring pass over `width` positions, whose shifts `levels` gives: levels.shift(x) is the
// shift of position x and levels.end_of_run(from, x, shift) the first position from `from` on
// whose shift differs from `shift`, the shift of x (or `width`). A rise of the shift narrows
// the ring, a fall widens it with new dot indices; dot_of_pixel[x] receives the dot of position
// x. The ring starts as `length` new indices 0, 1, ..., length - 1, and `shift` is the shift of
// its start. Stretches of equal shift are done at once. Returns the line's dot count.
template <class Levels, class Fresh>
inline int32_t link_runs(const Levels levels, int width, int shift, int32_t length, Fresh& fresh,
                         int32_t* dot_of_pixel) {
    fresh.runs[0] = DotRun{0, length};
    fresh.count = 1;
    int32_t next_new = length;
    int previous = shift;
    for (int x = 0; x < width;) {
        const int current = levels.shift(x);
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
        const int end = levels.end_of_run(x + 1, x, current);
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

// Positions of a depth line, their shifts from the depth shift table.
struct DepthLevels {
    const int16_t* depth;
    int width;
    const ShiftTable* shifts;

    int shift(int x) const { return (*shifts)[static_cast<uint8_t>(depth[x])]; }
    int end_of_run(int from, int x, int shift) const {
        return end_of_level(depth, from, width, depth[x], *shifts, shift);
    }
};

// The ring pass over one depth line: the separation follows the shift of depth[x].
inline int32_t link_pixels(const int16_t* depth, int width, const ShiftTable& shifts, int16_t shift,
                           int32_t length, FreshDots& fresh, int32_t* dot_of_pixel) {
    return link_runs(DepthLevels{depth, width, &shifts}, width, shift, length, fresh, dot_of_pixel);
}

}  // namespace engine
