// The stereogram line generator: turns one depth line into one line of palette indices, for the
// Black & White, Random Color and Custom Color styles; and the guide marks drawn over the first
// lines. Every output pixel repeats the dot of the pixel one separation to its left.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/dot_queue.h"
#include "engine/fresh_dots.h"
#include "engine/random_generator.h"
#include "engine/settings.h"
#include "engine/shift_table.h"
#include "engine/working_blocks.h"

namespace engine {

inline constexpr int kDensityScale = 16383;  // a dot is set when (draw & 0x3FFF) < threshold
inline constexpr int kMaxPaletteIndex = 255;

// What a line needs besides its depth line, fixed for a job.
struct LineParams {
    int16_t output_style = kBlackWhite;
    int16_t pattern_width = 60;
    int width = 0;
    int height = 0;
    int dot_threshold = 0;  // trunc(pixel density / 100 * 16383)
    const ShiftTable* shifts = nullptr;
};

LineParams make_line_params(const Settings& settings, const ShiftTable& shifts, int width,
                            int height);

// Working memory of the generator, obtained once per job: nothing is allocated per line except
// when a line issues more dots than any line before it needed block states for.
struct LineWorkspace {
    FreshDots fresh;                     // the ring of the random-dot styles
    DotQueue queue;                      // the ring of the Dual-Image Stereogram
    std::vector<uint8_t> dot_table;      // palette index per dot, drawn in order, for few dots
    std::vector<uint32_t> block_states;  // random state before every 4096th dot, when it has many
};

// `dot_table_size` decides when a line's dots are drawn one by one into the table; a line with
// more dots is coloured from the random states of its used dots directly, which gives the same
// picture and the same random sequence. 0 chooses the size suited to `width`.
void prepare_line_workspace(LineWorkspace& workspace, int width, int pattern_width,
                            std::size_t dot_table_size = 0);

// The two halves of a line: linking every pixel to a dot (this needs only the depth line, so
// lines can be linked in any order), then colouring the dots, which takes the line's dot count
// of draws from the random sequence (so lines are coloured from the state their turn gives).
// `dot_of_pixel` receives (and then gives) the dot index of every pixel.
int32_t link_line(const LineParams& params, std::span<const int16_t> depth, FreshDots& fresh,
                  std::span<int32_t> dot_of_pixel);
void color_line(const LineParams& params, int32_t dot_count, int line_index,
                RandomGenerator& random, LineWorkspace& workspace,
                std::span<const int32_t> dot_of_pixel, std::span<int16_t> line);

// Colouring without the pixels: the palette index of each of the line's dots, dot k in
// workspace.dot_table[k], drawn as color_line draws them. False, with nothing drawn, when the
// line has more dots than the table holds (color_line then colours it).
bool draw_line_dots(const LineParams& params, int32_t dot_count, int line_index,
                    RandomGenerator& random, LineWorkspace& workspace);

// Both halves, one after the other (for tools that make one line at a time): fills
// line[0..width-1] with the palette indices of line `line_index` (0-based, file order) from
// depth[0..width-1], and moves the random generator on by the line's dot count. Returns the dot
// count.
int64_t generate_line(const LineParams& params, std::span<const int16_t> depth, int line_index,
                      RandomGenerator& random, LineWorkspace& workspace,
                      std::span<int32_t> dot_of_pixel, std::span<int16_t> line);

// Number of lines that carry guide marks (and their size in pixels): height / 32, at least 10.
int guide_dot_count(int height);

// Two n x n squares in palette index 0, their left edges one pattern width apart around the
// middle of the line; the part of a mark outside the line is left out.
void draw_guide_dots(std::span<int16_t> line, int width, int pattern_width, int count);

}  // namespace engine
