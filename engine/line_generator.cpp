// Line generator: the ring pass links every pixel to a dot, then the dots get their values from
// the random sequence, dot k from the (k+1)-th draw of the line.
#include "engine/line_generator.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

inline constexpr int kGuideLineHeight = 320;  // from this height on, the marks grow with it
inline constexpr int kGuideLinesPerMark = 32;
inline constexpr int kMinGuideDots = 10;

// Palette index of a dot, from the draw that gave it.
struct DotColoring {
    int16_t style;
    int threshold;
    int16_t set_dot_index;  // palette index of a set dot: 1, or the line's index in Custom Color

    uint8_t palette_index(int16_t draw) const {
        if (style == kRandomColor) return static_cast<uint8_t>(draw & 15);
        return (draw & 0x3FFF) < threshold ? static_cast<uint8_t>(set_dot_index) : 0;
    }
};

int16_t custom_line_color(int line_index, int height) {
    const double index = std::trunc(double(line_index) * 256.0 / double(height)) + 1.0;
    return static_cast<int16_t>(std::clamp(index, 0.0, double(kMaxPaletteIndex)));
}

DotColoring coloring_of_line(const LineParams& params, int line_index) {
    DotColoring coloring{params.output_style, params.dot_threshold, 1};
    if (params.output_style == kCustomColor)
        coloring.set_dot_index = custom_line_color(line_index, params.height);
    return coloring;
}

void draw_dot_table(const DotColoring& coloring, int32_t dot_count, RandomGenerator& random,
                    uint8_t* table) {
    for (int32_t k = 0; k < dot_count; ++k) table[k] = coloring.palette_index(draw_random(random));
}

// Few dots: draw them all in order, then look each pixel's dot up.
void color_from_table(const DotColoring& coloring, int32_t dot_count, RandomGenerator& random,
                      LineWorkspace& workspace, const int32_t* dots, int width,
                      std::span<int16_t> line) {
    const uint8_t* table = workspace.dot_table.data();
    draw_dot_table(coloring, dot_count, random, workspace.dot_table.data());
    int16_t* out = line.data();
    for (int x = 0; x < width; ++x) out[x] = table[dots[x]];
}

// Many dots (most of them never seen): dot k's draw is computed from the state before its block
// of 4096 dots and a jump within the block, and the generator skips over the whole line.
void color_by_jumps(const DotColoring& coloring, int32_t dot_count, RandomGenerator& random,
                    LineWorkspace& workspace, const int32_t* dots, int width,
                    std::span<int16_t> line) {
    const RandomJump* jumps = small_random_jumps();
    const RandomJump block_jump = random_jump(kSmallJumpCount);
    const std::size_t blocks = (static_cast<std::size_t>(dot_count) >> kSmallJumpBits) + 1;
    if (workspace.block_states.size() < blocks) workspace.block_states.resize(blocks);
    uint32_t* block_states = workspace.block_states.data();
    uint32_t state = random.state;
    for (std::size_t b = 0; b < blocks; ++b, state = apply_jump(block_jump, state))
        block_states[b] = state;

    for (int x = 0; x < width; ++x) {
        const uint32_t draw_number = static_cast<uint32_t>(dots[x]) + 1;  // dot k: draw k + 1
        const uint32_t drawn_state = apply_jump(jumps[draw_number & (kSmallJumpCount - 1)],
                                                block_states[draw_number >> kSmallJumpBits]);
        line[x] = coloring.palette_index(random_value_of_state(drawn_state));
    }
    skip_random(random, static_cast<uint64_t>(dot_count));
}

}  // namespace

LineParams make_line_params(const Settings& settings, const ShiftTable& shifts, int width,
                            int height) {
    LineParams params;
    params.output_style = settings.output_style;
    params.pattern_width = settings.pattern_width;
    params.width = width;
    params.height = height;
    params.dot_threshold =
        static_cast<int>(std::trunc(settings.pixel_density / 100.0 * kDensityScale));
    params.shifts = &shifts;
    return params;
}

void prepare_line_workspace(LineWorkspace& workspace, int width, int pattern_width,
                            std::size_t dot_table_size) {
    if (dot_table_size == 0)
        dot_table_size =
            2 * static_cast<std::size_t>(width) + static_cast<std::size_t>(pattern_width);
    workspace.dot_table.assign(dot_table_size, 0);
    // A line issues at most the pattern width plus half a pattern width per pixel.
    const std::size_t most_dots =
        static_cast<std::size_t>(pattern_width) * (static_cast<std::size_t>(width) / 2 + 2);
    workspace.block_states.assign((most_dots >> kSmallJumpBits) + 1, 0);
    clear_dot_queue(workspace.queue);
}

int32_t link_line(const LineParams& params, std::span<const int16_t> depth, FreshDots& fresh,
                  std::span<int32_t> dot_of_pixel) {
    if (params.width <= 0) return 0;
    // The ring starts with the separation of the first pixel, holding 0, 1, ..., L - 1.
    const int16_t shift = (*params.shifts)[static_cast<uint8_t>(depth[0])];
    return link_pixels(depth.data(), params.width, *params.shifts, shift,
                       params.pattern_width - shift, fresh, dot_of_pixel.data());
}

void color_line(const LineParams& params, int32_t dot_count, int line_index,
                RandomGenerator& random, LineWorkspace& workspace,
                std::span<const int32_t> dot_of_pixel, std::span<int16_t> line) {
    if (params.width <= 0) return;
    const DotColoring coloring = coloring_of_line(params, line_index);
    if (static_cast<std::size_t>(dot_count) <= workspace.dot_table.size())
        color_from_table(coloring, dot_count, random, workspace, dot_of_pixel.data(), params.width,
                         line);
    else
        color_by_jumps(coloring, dot_count, random, workspace, dot_of_pixel.data(), params.width,
                       line);
}

bool draw_line_dots(const LineParams& params, int32_t dot_count, int line_index,
                    RandomGenerator& random, LineWorkspace& workspace) {
    if (static_cast<std::size_t>(dot_count) > workspace.dot_table.size()) return false;
    draw_dot_table(coloring_of_line(params, line_index), dot_count, random,
                   workspace.dot_table.data());
    return true;
}

int64_t generate_line(const LineParams& params, std::span<const int16_t> depth, int line_index,
                      RandomGenerator& random, LineWorkspace& workspace,
                      std::span<int32_t> dot_of_pixel, std::span<int16_t> line) {
    const int32_t dot_count = link_line(params, depth, workspace.fresh, dot_of_pixel);
    color_line(params, dot_count, line_index, random, workspace, dot_of_pixel, line);
    return dot_count;
}

int guide_dot_count(int height) {
    return height >= kGuideLineHeight ? height / kGuideLinesPerMark : kMinGuideDots;
}

void draw_guide_dots(std::span<int16_t> line, int width, int pattern_width, int count) {
    const int right_mark = width / 2 + pattern_width / 2;
    const int left_mark = right_mark - pattern_width;
    const int limit = std::min<int>(width, static_cast<int>(line.size()));
    for (int i = 0; i < count; ++i) {
        for (const int x : {left_mark + i, right_mark + i})
            if (x >= 0 && x < limit) line[x] = 0;
    }
}

}  // namespace engine
