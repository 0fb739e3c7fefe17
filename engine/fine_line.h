// Lines made otherwise than by the ring over whole-pixel separations: oversampled lines, linked
// and coloured at several sub-pixels per output pixel with separations from the depth at full
// precision, each output pixel then the mean colour of its sub-pixels; and lines linked
// symmetrically with hidden surfaces removed. Both work in the line loop's two halves: linking
// (from the depth line alone) and colouring (from the line's random state).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/background_reader.h"
#include "engine/color_arrays.h"
#include "engine/dual_line_generator.h"
#include "engine/fresh_dots.h"
#include "engine/line_generator.h"
#include "engine/random_generator.h"
#include "engine/settings.h"
#include "engine/shift_table.h"

namespace engine {

// The ring of an oversampled line holds up to the pattern width in sub-pixels.
inline constexpr uint32_t kFineRunCapacity = 32768;
static_assert(kFineRunCapacity > uint32_t(kMaxPatternWidth) * uint32_t(kMaxOversample));
inline constexpr int kFullDepthValues = 65536;

// What every line of a job needs, fixed for the job.
struct FineLine {
    int subpixels = 1;    // per output pixel
    int width = 0;        // output pixels
    int positions = 0;    // sub-pixels of a line: subpixels * width
    int pattern = 0;      // pattern width in sub-pixels
    int lead_in = 0;      // depth entries before source pixel 0
    int depth_count = 0;  // entries the filter and the inversion reach
    bool hidden_surfaces = false;
    bool filter = false;
    bool converging = false;
    bool dual = false;                   // Dual-Image Stereogram: positions show background columns
    bool grey = false;                   // rows of one grey byte per pixel, else blue, green, red
    bool red_first = false;              // rows of red, green, blue (PNG) instead
    bool mirror = false;                 // rows written right to left
    const ShiftTable* shifts = nullptr;  // whole-pixel separations (one sub-pixel)
    std::vector<int16_t> full_separation;  // sub-pixels per full-precision depth (oversampled)
    LineParams coloring;                   // the random-dot colouring, `positions` wide
    std::array<uint32_t, kPaletteSize> palette{};  // 0xRRGGBB of every palette index
    std::array<uint64_t, kPaletteSize>
        palette_lanes{};  // the same as red, green, blue in 16-bit lanes
};

// Scratch of one thread.
struct FineWorkspace {
    std::vector<uint16_t> depth;      // the depth line at full precision
    std::vector<int16_t> separation;  // per position, in sub-pixels
    std::vector<int32_t> same;        // the symmetric links
    std::unique_ptr<FreshDotRuns<kFineRunCapacity>> fresh;
    std::unique_ptr<WideDotQueue> queue;  // the Dual-Image ring
    std::vector<int16_t> columns;         // Dual-Image: background column per position
    std::vector<int32_t> dots;            // Dual-Image with hidden surfaces: dot per position
    LineWorkspace coloring;
    std::vector<int16_t> indices;   // palette index per sub-pixel
    std::vector<uint16_t> precise;  // the source's pixels at full precision, when it gives them
};

// `palette` gives the colour of each palette index in the destination (oversampled lines only).
// `depth_count` is the reach of the filter and the inversion on the depth line. The rows are
// grey for Black & White RDS, and for the Dual-Image Stereogram when `grey_background`.
FineLine make_fine_line(const Settings& settings, const ShiftTable& shifts,
                        std::span<const uint32_t, kPaletteSize> palette, int width, int height,
                        int depth_count, bool filter, bool grey_background = false);

// False when the memory cannot be had.
bool prepare_fine_workspace(FineWorkspace& workspace, const FineLine& fine);

// Smooths and inverts `depth` (levels 0-255, as read) as the settings ask, at full precision
// when oversampled, and links the line's positions; dot_of_pixel (fine.positions entries)
// receives the dot of every position. Returns the dot count. `precise`, when the source gives
// it, holds the depth of its pixels at full precision (0-65535, one per pixel, no lead-in),
// which an oversampled line takes in place of the levels.
int32_t link_fine_line(const FineLine& fine, std::span<int16_t> depth, int line_index,
                       FineWorkspace& workspace, std::span<int32_t> dot_of_pixel,
                       std::span<const uint16_t> precise = {});

// Dual-Image Stereogram: fills workspace.columns with the background column of every position,
// in sub-pixels of the background (column / subpixels is the background's pixel), and returns
// them.
std::span<const int16_t> link_fine_dual_line(const FineLine& fine, std::span<int16_t> depth,
                                             int line_index, FineWorkspace& workspace,
                                             std::span<const uint16_t> precise = {});

// Dual-Image Stereogram, oversampled: the file row, each pixel the mean colour of the
// background pixels of its sub-pixels, from `background_row` (the line's background row as
// read_background_row gives it).
void average_dual_row(const FineLine& fine, const BackgroundImage& background,
                      std::span<const uint32_t> background_row, std::span<const int16_t> columns,
                      std::span<uint8_t> row);

// Colours an oversampled line from the dots of its sub-pixels, draws the guide marks on lines
// below `guide_lines`, and writes the file row: each pixel the mean of its sub-pixels.
void color_fine_line(const FineLine& fine, int32_t dot_count, int line_index, int guide_lines,
                     RandomGenerator& random, FineWorkspace& workspace,
                     std::span<const int32_t> dot_of_pixel, std::span<uint8_t> row);

}  // namespace engine
