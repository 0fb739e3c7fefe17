// The line generator of the Dual-Image Stereogram: every output pixel shows a column of the
// background image's row, and repeats the column of the pixel one separation to its left. The
// pattern width is the background's width P. The ring holds background columns directly: a dot
// of the ring's start stands for its own column, and a dot created when the separation widens
// at pixel x (the j-th of that widening) stands for column (x + j) mod P, where it first appears.
// No random numbers are drawn.
#pragma once

#include <cstdint>
#include <span>

#include "engine/dot_queue.h"
#include "engine/settings.h"
#include "engine/shift_table.h"

namespace engine {

// Fills columns[0..width-1] from depth[0..width-1] (a depth line without lead-in). `shifts` is
// the shift table built for pattern width `background_width`.
void generate_dual_line(const ShiftTable& shifts, int background_width,
                        std::span<const int16_t> depth, int width, DotQueue& queue,
                        std::span<int16_t> columns);

// The ring of an oversampled line, up to the widest pattern in sub-pixels.
using WideDotQueue = DotQueueOf<32768>;
static_assert(32768 > uint32_t(kMaxPatternWidth) * uint32_t(kMaxOversample));

// The same over positions whose separations are given (in sub-pixels, pattern `pattern`): fills
// columns[0..separation.size()-1] with columns 0..pattern-1.
void generate_dual_columns(std::span<const int16_t> separation, int pattern, WideDotQueue& queue,
                           std::span<int16_t> columns);

}  // namespace engine
