// Oversampled and symmetric lines. The separation of every position is worked out first, in
// sub-pixels; the ring (or the symmetric linker) then runs over those separations as the
// whole-pixel ring runs over the shift table.
#include "engine/fine_line.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "engine/depth_line.h"
#include "engine/symmetric_links.h"

namespace engine {
namespace {

// Calls f with std::integral_constant<int, n>, so that the loops over a pixel's sub-pixels
// are unrolled and the divisions by n are multiplications.
template <class F>
void with_subpixels(int n, const F& f) {
    switch (n) {
    case 2: return f(std::integral_constant<int, 2>{});
    case 3: return f(std::integral_constant<int, 3>{});
    case 4: return f(std::integral_constant<int, 4>{});
    case 5: return f(std::integral_constant<int, 5>{});
    case 6: return f(std::integral_constant<int, 6>{});
    case 7: return f(std::integral_constant<int, 7>{});
    case 8: return f(std::integral_constant<int, 8>{});
    default: return f(std::integral_constant<int, 1>{});
    }
}

// Sub-pixels of an oversampled line for the ring: sub-pixel i takes the separation of the
// full-precision depth of pixel i / N, and a shift is the pattern width less the separation, as
// in the shift table. Runs of equal separation are found pixel by pixel, four pixels of the
// same depth at a time where they can.
template <int N>
struct SubpixelLevels {
    const uint16_t* depth;
    const int16_t* separation_of_depth;
    int width;  // pixels
    int pattern;

    int separation(int pixel) const { return separation_of_depth[depth[pixel]]; }
    int shift(int x) const { return pattern - separation(x / N); }
    int end_of_run(int, int x, int shift) const {
        const int value = pattern - shift;
        int pixel = x / N;
        do {
            pixel = end_of_depth(pixel);
        } while (pixel < width && separation(pixel) == value);
        return pixel * N;
    }
    // The first pixel after `from` whose depth differs from that of `from`, or `width`.
    int end_of_depth(int from) const {
        const uint16_t level = depth[from];
        int end = from + 1;
        const uint64_t four_levels = 0x0001000100010001ull * level;
        for (uint64_t four; end + 4 <= width; end += 4) {
            std::memcpy(&four, depth + end, sizeof four);
            if (four != four_levels) break;
        }
        while (end < width && depth[end] == level) ++end;
        return end;
    }
};

// Separations per position: the point of pixel c is the depth line's entry c + offset.
void fill_separations(const FineLine& fine, std::span<const int16_t> levels,
                      std::span<const uint16_t> depth, int offset, int16_t* separation) {
    const int n = fine.subpixels;
    for (int x = 0; x < fine.width; ++x) {
        const std::size_t at = std::size_t(x) + std::size_t(offset);  // offset may be negative
        const int16_t value = n > 1 ? fine.full_separation[depth[at]]
                                    : int16_t(fine.pattern - (*fine.shifts)[uint8_t(levels[at])]);
        std::fill_n(separation + std::size_t(x) * std::size_t(n), n, value);
    }
}

void draw_fine_guide_dots(const FineLine& fine, int guide_lines, std::span<int16_t> indices) {
    const int n = fine.subpixels;
    const int right_mark = fine.width / 2 + (fine.pattern / n) / 2;
    const int left_mark = right_mark - fine.pattern / n;
    for (int i = 0; i < guide_lines; ++i) {
        for (const int x : {left_mark + i, right_mark + i})
            if (x >= 0 && x < fine.width)
                std::fill_n(indices.begin() + std::ptrdiff_t(x) * n, n, int16_t{0});
    }
}

// 0xRRGGBB as three 16-bit lanes (red, green, blue), so that up to 257 colours add up at once.
constexpr uint64_t lanes_of(uint32_t rgb) {
    return uint64_t(rgb >> 16) << 32 | uint64_t((rgb >> 8) & 0xFF) << 16 | (rgb & 0xFF);
}

// Each pixel the rounded mean of its N sub-pixels: grey rows from grey_of(p), the grey of
// sub-pixel p, and colour rows from lanes_at(p), its colour as lanes.
template <int N, class GreyOf>
void average_grey_row(const FineLine& fine, const GreyOf& grey_of, uint8_t* row) {
    const int step = fine.mirror ? -1 : 1;
    uint8_t* out = row + (fine.mirror ? fine.width - 1 : 0);
    for (int x = 0, p = 0; x < fine.width; ++x, p += N, out += step) {
        uint32_t sum = 0;
        for (int j = 0; j < N; ++j) sum += grey_of(p + j);
        *out = uint8_t((sum + N / 2) / N);
    }
}

template <int N, class LanesOf>
void average_color_row(const FineLine& fine, const LanesOf& lanes_at, uint8_t* row) {
    const int step = fine.mirror ? -3 : 3;
    uint8_t* out = row + (fine.mirror ? 3 * (fine.width - 1) : 0);
    const int first = fine.red_first ? 2 : 0;  // the byte of blue
    for (int x = 0, p = 0; x < fine.width; ++x, p += N, out += step) {
        uint64_t sum = 0;
        for (int j = 0; j < N; ++j) sum += lanes_at(p + j);
        out[first] = uint8_t(((sum & 0xFFFF) + N / 2) / N);
        out[1] = uint8_t((((sum >> 16) & 0xFFFF) + N / 2) / N);
        out[2 - first] = uint8_t(((sum >> 32) + N / 2) / N);
    }
}

// The same from the 0xRRGGBB colour of every sub-pixel (grey rows take its low byte).
template <int N, class ColorOf>
void average_row(const FineLine& fine, const ColorOf& color_of, uint8_t* row) {
    if (fine.grey)
        average_grey_row<N>(
            fine, [&](int p) { return color_of(p) & 0xFF; }, row);
    else
        average_color_row<N>(
            fine, [&](int p) { return lanes_of(color_of(p)); }, row);
}

// 0xRRGGBB of a value of the background's row.
uint32_t background_color(const BackgroundImage& background, uint32_t value) {
    const bool targa = background.format == BackgroundFormat::Targa;
    if (targa && background.targa_header.image_type == kTargaTrueColor) return value & 0xFFFFFF;
    if (targa && background.targa_header.image_type == kTargaGreyscale)
        return (value & 0xFF) * 0x010101;
    const RGBQUAD& quad = background.palette[value & 0xFF];
    return uint32_t(quad.rgbRed) << 16 | uint32_t(quad.rgbGreen) << 8 | quad.rgbBlue;
}

// Smooths and inverts the depth line as the settings ask: at full precision when oversampled
// (`full`, widened from `levels`, the source pixels from `precise` when the source gave them).
void prepare_depth(const FineLine& fine, std::span<int16_t> levels, std::span<uint16_t> full,
                   std::span<const uint16_t> precise) {
    if (fine.subpixels > 1) {
        widen_depth_line(levels, full, fine.depth_count);
        if (precise.size() >= std::size_t(fine.width) &&
            full.size() >= std::size_t(fine.lead_in) + std::size_t(fine.width))
            std::copy_n(precise.begin(), fine.width, full.begin() + fine.lead_in);
        if (fine.filter) filter_depth_line(full, fine.depth_count);
        if (fine.converging) invert_depth_line(full, fine.depth_count);
    } else {
        if (fine.filter) filter_depth_line(levels, fine.depth_count);
        if (fine.converging) invert_depth_line(levels, fine.depth_count);
    }
}

// The separation of every position in sub-pixels. A symmetric link is centred on its point; the
// ring's depth decides the link that ends at its position, half a pattern to the right of the
// point (no lead-in for the Dual-Image Stereogram, whose ring takes the depth of its own
// position).
std::span<const int16_t> separations_of_line(const FineLine& fine, std::span<const int16_t> levels,
                                             std::span<const uint16_t> full,
                                             FineWorkspace& workspace) {
    int16_t* separation = workspace.separation.data();
    fill_separations(fine, levels, full, fine.hidden_surfaces ? fine.lead_in : 0, separation);
    return {separation, std::size_t(fine.positions)};
}

int32_t link_prepared_line(const FineLine& fine, std::span<const int16_t> levels,
                           std::span<const uint16_t> full, int line_index, FineWorkspace& workspace,
                           std::span<int32_t> dot_of_pixel) {
    if (!fine.hidden_surfaces) {
        int32_t dot_count = 0;
        with_subpixels(fine.subpixels, [&](auto n) {
            const SubpixelLevels<decltype(n)::value> subpixels{
                full.data(), fine.full_separation.data(), fine.width, fine.pattern};
            const int start = subpixels.separation(0);
            dot_count = link_runs(subpixels, fine.positions, fine.pattern - start, start,
                                  *workspace.fresh, dot_of_pixel.data());
        });
        return dot_count;
    }
    const auto separations = separations_of_line(fine, levels, full, workspace);
    return link_symmetric(separations, line_index, workspace.same, dot_of_pixel);
}

}  // namespace

FineLine make_fine_line(const Settings& settings, const ShiftTable& shifts,
                        std::span<const uint32_t, kPaletteSize> palette, int width, int height,
                        int depth_count, bool filter, bool grey_background) {
    FineLine fine;
    fine.subpixels = std::clamp<int>(settings.oversample, 1, kMaxOversample);
    fine.width = width;
    fine.positions = fine.subpixels * width;
    fine.pattern = fine.subpixels * settings.pattern_width;
    fine.dual = settings.output_style == kDualImage;
    fine.lead_in = fine.dual ? 0 : settings.pattern_width / 2;
    fine.depth_count = depth_count;
    fine.hidden_surfaces = settings.hidden_surfaces != 0;
    fine.filter = filter;
    fine.converging = settings.converging != 0;
    fine.grey = fine.dual ? grey_background : settings.output_style == kBlackWhite;
    fine.shifts = &shifts;
    fine.coloring = make_line_params(settings, shifts, fine.positions, height);
    std::copy(palette.begin(), palette.end(), fine.palette.begin());
    std::transform(palette.begin(), palette.end(), fine.palette_lanes.begin(), lanes_of);
    if (fine.subpixels > 1) {
        // The table's rule on the unrounded depth, kept at the nearest sub-pixel.
        const ShiftRule rule = make_shift_rule(settings);
        fine.full_separation.resize(kFullDepthValues);
        for (int v = 0; v < kFullDepthValues; ++v) {
            const double level = double(v) / kFullDepthPerLevel;
            fine.full_separation[std::size_t(v)] =
                int16_t(std::lround(unrounded_separation(rule, level) * fine.subpixels));
        }
    }
    return fine;
}

bool prepare_fine_workspace(FineWorkspace& workspace, const FineLine& fine) {
    const std::size_t positions = std::size_t(std::max(fine.positions, 1));
    workspace.depth.assign(std::size_t(std::max(fine.depth_count, 1)), 0);
    workspace.separation.assign(positions, 0);
    workspace.same.assign(fine.hidden_surfaces ? positions : 0, 0);
    workspace.indices.assign(fine.subpixels > 1 && !fine.dual ? positions : 0, 0);
    workspace.columns.assign(fine.dual ? positions : 0, 0);
    workspace.dots.assign(fine.dual && fine.hidden_surfaces ? positions : 0, 0);
    if (fine.dual) {
        workspace.queue.reset(new (std::nothrow) WideDotQueue());
        if (!workspace.queue) return false;
    } else {
        workspace.fresh.reset(new (std::nothrow) FreshDotRuns<kFineRunCapacity>());
        if (!workspace.fresh) return false;
    }
    prepare_line_workspace(workspace.coloring, fine.positions, fine.pattern);
    return true;
}

int32_t link_fine_line(const FineLine& fine, std::span<int16_t> depth, int line_index,
                       FineWorkspace& workspace, std::span<int32_t> dot_of_pixel,
                       std::span<const uint16_t> precise) {
    if (fine.width <= 0) return 0;
    prepare_depth(fine, depth, workspace.depth, precise);
    return link_prepared_line(fine, depth, workspace.depth, line_index, workspace, dot_of_pixel);
}

std::span<const int16_t> link_fine_dual_line(const FineLine& fine, std::span<int16_t> depth,
                                             int line_index, FineWorkspace& workspace,
                                             std::span<const uint16_t> precise) {
    const std::span<int16_t> columns(workspace.columns.data(),
                                     std::size_t(std::max(fine.positions, 0)));
    if (fine.width <= 0) return columns;
    prepare_depth(fine, depth, workspace.depth, precise);
    const auto separations = separations_of_line(fine, depth, workspace.depth, workspace);
    if (!fine.hidden_surfaces) {
        generate_dual_columns(separations, fine.pattern, *workspace.queue, columns);
        return columns;
    }
    // A position that no link ties to one on its left shows its own column.
    const std::vector<int32_t>& same = workspace.same;
    link_symmetric(separations, line_index, workspace.same, workspace.dots);
    for (std::size_t x = 0; x < columns.size(); ++x)
        columns[x] =
            same[x] == int32_t(x) ? int16_t(int(x) % fine.pattern) : columns[std::size_t(same[x])];
    return columns;
}

void average_dual_row(const FineLine& fine, const BackgroundImage& background,
                      std::span<const uint32_t> background_row, std::span<const int16_t> columns,
                      std::span<uint8_t> row) {
    with_subpixels(fine.subpixels, [&](auto n) {
        constexpr int N = decltype(n)::value;
        const auto color_of = [&](int p) {
            const int column = columns[std::size_t(p)];
            const int pixel = column >= 0 && column < fine.pattern ? column / N : 0;
            return background_color(background, background_row[std::size_t(pixel)]);
        };
        average_row<N>(fine, color_of, row.data());
    });
}

void color_fine_line(const FineLine& fine, int32_t dot_count, int line_index, int guide_lines,
                     RandomGenerator& random, FineWorkspace& workspace,
                     std::span<const int32_t> dot_of_pixel, std::span<uint8_t> row) {
    if (fine.width <= 0) return;
    const int32_t* dots = dot_of_pixel.data();
    uint8_t* dot_index = workspace.coloring.dot_table.data();
    if (line_index >= guide_lines &&
        draw_line_dots(fine.coloring, dot_count, line_index, random, workspace.coloring)) {
        // Each sub-pixel shows the colour of its dot straight from the dots' palette indices.
        with_subpixels(fine.subpixels, [&](auto n) {
            constexpr int N = decltype(n)::value;
            if (fine.grey) {
                for (int32_t k = 0; k < dot_count; ++k)
                    dot_index[k] = uint8_t(fine.palette[dot_index[k]]);
                average_grey_row<N>(
                    fine, [&](int p) { return uint32_t(dot_index[dots[p]]); }, row.data());
            } else {
                average_color_row<N>(
                    fine, [&](int p) { return fine.palette_lanes[dot_index[dots[p]]]; },
                    row.data());
            }
        });
        return;
    }
    // Guide marks are drawn over the sub-pixels' palette indices; a line with more dots than the
    // table holds is coloured by color_line's jumps.
    const std::span<int16_t> indices(workspace.indices);
    color_line(fine.coloring, dot_count, line_index, random, workspace.coloring, dot_of_pixel,
               indices);
    if (line_index < guide_lines) draw_fine_guide_dots(fine, guide_lines, indices);
    with_subpixels(fine.subpixels, [&](auto n) {
        average_row<decltype(n)::value>(
            fine, [&](int p) { return fine.palette[uint8_t(indices[std::size_t(p)])]; },
            row.data());
    });
}

}  // namespace engine
