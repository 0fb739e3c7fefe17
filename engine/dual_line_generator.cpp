#include "engine/dual_line_generator.h"

#include <algorithm>

namespace engine {

namespace {

// The ring's start: entry j holds (P - middle_shift - 1 - j) mod P with the sign of the
// dividend, and a negative entry stands for column entry + P.
template <class Queue>
void start_dual_ring(int length, int background_width, int middle_shift, Queue& queue) {
    clear_dot_queue(queue);
    for (int j = 0; j < length; ++j) {
        int column = (background_width - middle_shift - 1 - j) % background_width;
        if (column < 0) column += background_width;
        push_newest(queue, column, 1);
    }
}

// A widening by `count` at pixel x: new entries j = 0..count-1, oldest first, stand for columns
// (x + j) mod P; a run that passes column P - 1 is split in two.
template <class Queue>
void push_new_columns(Queue& queue, int x, int count, int background_width) {
    const int first = x % background_width;
    const int before_wrap = std::min(count, background_width - first);
    if (count > before_wrap) push_oldest(queue, 0, count - before_wrap);
    push_oldest(queue, first, before_wrap);
}

// The ring pass over `width` positions whose shifts `shift_of` gives, for pattern width P.
template <class ShiftOf, class Queue>
void generate_columns(const ShiftOf& shift_of, int background_width, int width, Queue& queue,
                      std::span<int16_t> columns) {
    if (width <= 0) return;
    // For a line of one pixel both middle depths are that pixel's.
    const int left_middle = std::max(width / 2 - 1, 0);
    int previous = shift_of(left_middle);
    start_dual_ring(background_width - previous, background_width, shift_of(width / 2), queue);
    for (int x = 0; x < width; ++x) {
        const int current = shift_of(x);
        if (current > previous) {
            drop_oldest(queue, current - previous);
        } else if (current < previous) {
            push_new_columns(queue, x, previous - current, background_width);
        }
        previous = current;
        columns[std::size_t(x)] = int16_t(rotate_oldest(queue));
    }
}

}  // namespace

void generate_dual_line(const ShiftTable& shifts, int background_width,
                        std::span<const int16_t> depth, int width, DotQueue& queue,
                        std::span<int16_t> columns) {
    const auto shift_of = [&](int x) -> int {
        return shifts[static_cast<uint8_t>(depth[std::size_t(x)])];
    };
    generate_columns(shift_of, background_width, width, queue, columns);
}

void generate_dual_columns(std::span<const int16_t> separation, int pattern, WideDotQueue& queue,
                           std::span<int16_t> columns) {
    const auto shift_of = [&](int x) -> int { return pattern - separation[std::size_t(x)]; };
    generate_columns(shift_of, pattern, int(separation.size()), queue, columns);
}

}  // namespace engine
