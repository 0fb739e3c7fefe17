// The matcher slides over every separation in turn: the window cost of every pixel for one
// separation comes from column sums of absolute differences that move down a row at a time, so
// the cost of a separation is a few operations per pixel, in loops the compiler vectorises.
#include "reveal/separation_map.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "reveal/row_threads.h"

namespace reveal {
namespace {

// Each band of 32 output rows is one unit handed to `for_row_bands`; `match_band` also reads up to
// kWindowRadius rows above and below its band.
constexpr int kBandRows = 32;

// For separation d the pixel at column c pairs columns c - to_left and c - to_left + d.
struct Pairing {
    // to_left runs from 0 up to d - 1: with anchor 4, d = 10 gives to_left 6 and d = 3 gives 0,
    // because the pixel then sits on the left point.
    int to_left, first,
        last;  // first, last: the columns whose whole window pairs inside the picture
};

// Example with width 100, anchor 4 and d 10: to_right 4 and to_left 6, so first is 9 and last is
// 92. Pixel 92's window reaches column 92 + 3 + 4 = 99, and pixel 9's window reaches 9 - 3 - 6 =
// 0.
Pairing pairing(int d, int anchor, int width) {
    const int to_right = right_point_offset(d, anchor), to_left = d - to_right;
    return {to_left, to_left + kWindowRadius, width - 1 - to_right - kWindowRadius};
}

// The matcher's sums stay below 2^16: a column of a window differs by at most 7 x 255 and a
// window by at most 49 x 255.
static_assert((2 * kWindowRadius + 1) * (2 * kWindowRadius + 1) * 255 < 65536);

// Writes only the rows first_row..end_row - 1 of `separations`, so bands on different threads
// never write the same element. Differences are kept only for the band's rows plus the window
// margin, which keeps per-thread memory at about (32 + 6) rows.
void match_band(const GreyPicture& picture, SeparationRange range, int anchor,
                double max_difference, int first_row, int end_row,
                std::vector<uint16_t>& separations) {
    const int width = picture.width;
    const std::size_t w = std::size_t(width);
    const int rows = end_row - first_row;
    const int top = std::max(0, first_row - kWindowRadius);
    const int bottom = std::min(picture.height, end_row + kWindowRadius);  // exclusive
    // UINT16_MAX starts above any window cost, which is at most 49 x 255 = 12495, so the first
    // separation that fits a pixel always replaces it.
    std::vector<uint16_t> best_cost(w * std::size_t(rows), UINT16_MAX);
    std::vector<uint8_t> differences(w * std::size_t(bottom - top));
    std::vector<uint16_t> column_sums(w);
    // Separations are tried in increasing order, and the strict `<` below keeps the first of equal
    // costs. That is how the smallest of equally good separations wins.
    for (int d = range.low; d <= range.high; ++d) {
        const Pairing p = pairing(d, anchor, width);
        // Happens when the picture is too narrow for this separation's window on both sides, e.g.
        // width 10 with d 8.
        if (p.first > p.last) continue;
        // The difference of each pair, stored at its pixel's column; columns without a pair get 0.
        for (int y = top; y < bottom; ++y) {
            const uint8_t* row = picture.row(y);
            uint8_t* out = differences.data() + std::size_t(y - top) * w;
            // The pair (left, left + d) is stored at column left + to_left, the pixel it belongs
            // to. Its pairs fill columns to_left..width - 1 - to_right.
            uint8_t* at = out + p.to_left;
            const int pairs = width - d;
            std::fill(out, at, uint8_t(0));
            std::fill(at + pairs, out + w, uint8_t(0));
            for (int left = 0; left < pairs; ++left)
                at[left] = uint8_t(std::abs(int(row[left]) - int(row[left + d])));
        }
        // Maps a picture row to its row in `differences`. This is valid only for rows top..bottom
        // - 1.
        const auto difference_row = [&](int y) {
            return differences.data() + std::size_t(y - top) * w;
        };
        // Seeds the column sums with the window rows of first_row, clipped at the picture's top
        // and bottom; for first_row 0 that is rows 0..3.
        std::fill(column_sums.begin(), column_sums.end(), uint16_t(0));
        for (int y = top; y <= std::min(picture.height - 1, first_row + kWindowRadius); ++y) {
            const uint8_t* in = difference_row(y);
            for (std::size_t c = 0; c < w; ++c) column_sums[c] = uint16_t(column_sums[c] + in[c]);
        }
        for (int y = first_row; y < end_row; ++y) {
            // From the band's second row on, the sums slide down one row at a time, adding the row
            // that enters the window. The y > first_row test skips the seeded first row.
            if (y > first_row && y + kWindowRadius < picture.height) {
                const uint8_t* in = difference_row(y + kWindowRadius);
                for (std::size_t c = 0; c < w; ++c)
                    column_sums[c] = uint16_t(column_sums[c] + in[c]);
            }
            // This removes the row that leaves the window. Near the top no row has left yet, e.g.
            // y 2 has y - 4 < 0.
            if (y > first_row && y - kWindowRadius - 1 >= 0) {
                const uint8_t* out = difference_row(y - kWindowRadius - 1);
                for (std::size_t c = 0; c < w; ++c)
                    column_sums[c] = uint16_t(column_sums[c] - out[c]);
            }
            uint16_t* cost = best_cost.data() + std::size_t(y - first_row) * w;
            uint16_t* chosen = separations.data() + std::size_t(y) * w;
            const uint16_t* sums = column_sums.data();
            // Every c in first..last keeps c - 3 and c + 3 inside the columns that hold pairs, so
            // the seven column sums read here are real differences and not the zero fill.
            for (int c = p.first; c <= p.last; ++c) {
                uint16_t window = 0;
                for (int k = -kWindowRadius; k <= kWindowRadius; ++k)
                    window = uint16_t(window + sums[c + k]);
                // The conditional selects keep the loop free of branches. Ties keep the earlier,
                // smaller separation.
                const bool better = window < cost[c];
                cost[c] = better ? window : cost[c];
                chosen[c] = better ? uint16_t(d) : chosen[c];
            }
        }
    }
    // The threshold is applied after every separation has been tried, so the best cost is compared
    // and not the first acceptable one.
    for (int y = first_row; y < end_row; ++y) {
        const int window_rows =
            std::min(picture.height - 1, y + kWindowRadius) - std::max(0, y - kWindowRadius) + 1;
        // The limit scales with the window's real size; the rows are clipped at the picture's
        // edges and the columns never are. For example, max_difference 10 at row 0 gives 4 rows x
        // 7 columns x 10 = 280.
        const double limit = max_difference * window_rows * (2 * kWindowRadius + 1);
        const uint16_t* cost = best_cost.data() + std::size_t(y - first_row) * w;
        uint16_t* chosen = separations.data() + std::size_t(y) * w;
        for (std::size_t c = 0; c < w; ++c)
            if (double(cost[c]) > limit) chosen[c] = kNoSeparation;
    }
}

}  // namespace

// Example: repeat 100 and width 800 give 20..113, and repeat 3 gives low 1 because 3 / 5 is 0.
SeparationRange separation_range(int repeat, int width) {
    return {std::max(1, repeat / 5), std::min(width - 1, repeat + repeat / 8 + 1)};
}

std::vector<uint16_t> match_separations(const GreyPicture& picture, SeparationRange range,
                                        int anchor, double max_difference, unsigned threads) {
    // Pixels that no separation fits, or that the threshold rejects, keep this value.
    std::vector<uint16_t> separations(picture.values.size(), kNoSeparation);
    // This clamps the range to what match_band needs: d 0 would pair a pixel with itself, and d of
    // width or more leaves no pair.
    range.low = std::max(range.low, 1);
    range.high = std::min(range.high, picture.width - 1);
    // All bands write into the one `separations` vector, each into its own rows only.
    for_row_bands(picture.height, kBandRows, threads, [&](int first, int end) {
        match_band(picture, range, anchor, max_difference, first, end, separations);
    });
    return separations;
}

// Output rows are split into bands, but each band reads the input rows within `radius` of it,
// which other bands also read and never write.
std::vector<uint16_t> median_filter(const std::vector<uint16_t>& separations, int width, int height,
                                    int radius, unsigned threads) {
    // A pixel with no separation is skipped below and so keeps kNoSeparation.
    std::vector<uint16_t> out(separations.size(), kNoSeparation);
    const std::size_t w = std::size_t(width);
    const auto at = [&](int x, int y) { return separations[std::size_t(y) * w + std::size_t(x)]; };
    for_row_bands(height, kBandRows, threads, [&](int first, int end) {
        // Most windows hold one separation only; the minimum and maximum of every window, from
        // those of its rows, find them cheaply, and only the others are sorted.
        const int top = std::max(0, first - radius), bottom = std::min(height, end + radius);
        // row_low and row_high hold, for each row near the band, the minimum and maximum of the 2
        // x radius + 1 values centred on each column.
        std::vector<uint16_t> row_low(w * std::size_t(bottom - top)), row_high(row_low.size());
        for (int y = top; y < bottom; ++y) {
            const uint16_t* in = separations.data() + std::size_t(y) * w;
            uint16_t* low = row_low.data() + std::size_t(y - top) * w;
            uint16_t* high = row_high.data() + std::size_t(y - top) * w;
            for (int x = 0; x < width; ++x) {
                // With radius 0 the inner loop does not run and low and high are the pixel itself.
                if (x >= radius && x + radius < width) {
                    uint16_t lo = in[x - radius], hi = in[x - radius];
                    for (int k = 1 - radius; k <= radius; ++k) {
                        lo = std::min(lo, in[x + k]);
                        hi = std::max(hi, in[x + k]);
                    }
                    low[x] = lo;
                    high[x] = hi;
                } else {  // near the sides: never taken as uniform
                    // A low of 0 and a high of UINT16_MAX can never be equal, so these pixels
                    // always take the sorting path below.
                    low[x] = 0;
                    high[x] = UINT16_MAX;
                }
            }
        }
        // Reused across the band's pixels so that each thread allocates them once.
        std::vector<uint16_t> window, low(w), high(w);
        for (int y = first; y < end; ++y) {
            // The neighbourhood's rows are clipped at the top and bottom, and its columns below at
            // the sides.
            const int v_first = std::max(0, y - radius), v_last = std::min(height - 1, y + radius);
            std::copy_n(row_low.begin() + std::ptrdiff_t(std::size_t(v_first - top) * w), w,
                        low.begin());
            std::copy_n(row_high.begin() + std::ptrdiff_t(std::size_t(v_first - top) * w), w,
                        high.begin());
            // Combining the per-row ranges of the window's rows gives each column's minimum and
            // maximum over the whole square.
            for (int v = v_first + 1; v <= v_last; ++v) {
                const uint16_t* row_lo = row_low.data() + std::size_t(v - top) * w;
                const uint16_t* row_hi = row_high.data() + std::size_t(v - top) * w;
                for (std::size_t x = 0; x < w; ++x) {
                    low[x] = std::min(low[x], row_lo[x]);
                    high[x] = std::max(high[x], row_hi[x]);
                }
            }
            for (int x = 0; x < width; ++x) {
                const uint16_t centre = at(x, y);
                if (centre == kNoSeparation) continue;
                // The centre is non-zero and lies between low and high, so equality means every
                // value in the square equals it and no kNoSeparation is among them.
                if (low[std::size_t(x)] ==
                    high[std::size_t(x)]) {  // the whole window holds the centre's value
                    out[std::size_t(y) * w + std::size_t(x)] = centre;
                    continue;
                }
                // Only non-zero separations enter the window, and the centre is one of them, so
                // the window is never empty.
                window.clear();
                for (int v = v_first; v <= v_last; ++v)
                    for (int u = std::max(0, x - radius); u <= std::min(width - 1, x + radius); ++u)
                        if (const uint16_t s = at(u, v); s != kNoSeparation) window.push_back(s);
                // For an even count this takes the upper middle: {5, 7, 9, 11} gives index 2, so
                // 9.
                const auto middle = window.begin() + std::ptrdiff_t(window.size() / 2);
                std::nth_element(window.begin(), middle, window.end());
                out[std::size_t(y) * w + std::size_t(x)] = *middle;
            }
        }
    });
    return out;
}

}  // namespace reveal
