// The matcher slides over every separation in turn: the window cost of every pixel for one
// separation comes from column sums of absolute differences that move down a row at a time and
// a prefix sum along the row, so the cost of a separation is a few operations per pixel,
// however large the window.
#include "reveal/separation_map.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "reveal/row_threads.h"

namespace reveal {
namespace {

constexpr int kBandRows = 32;

// For separation d the pixel at column c pairs columns c - to_left and c - to_left + d.
struct Pairing {
    int to_left, first, last;  // first, last: the columns whose whole window pairs inside the picture
};

Pairing pairing(int d, int anchor, int width) {
    const int to_right = right_point_offset(d, anchor), to_left = d - to_right;
    return {to_left, to_left + kWindowRadius, width - 1 - to_right - kWindowRadius};
}

void add_row_differences(const GreyPicture& picture, int y, int d, int to_left, int sign,
                         std::vector<int32_t>& column_sums) {
    const uint8_t* row = picture.row(y);
    const int end = picture.width - d;
    for (int left = 0; left < end; ++left)
        column_sums[std::size_t(left + to_left)] += sign * std::abs(int(row[left]) - int(row[left + d]));
}

void match_band(const GreyPicture& picture, SeparationRange range, int anchor, double max_difference,
                int first_row, int end_row, std::vector<uint16_t>& separations) {
    const std::size_t width = std::size_t(picture.width);
    const int rows = end_row - first_row;
    std::vector<uint32_t> best_cost(width * std::size_t(rows), std::numeric_limits<uint32_t>::max());
    std::vector<int32_t> column_sums(width), prefix(width + 1);
    for (int d = range.low; d <= range.high; ++d) {
        const Pairing p = pairing(d, anchor, picture.width);
        if (p.first > p.last) continue;
        std::fill(column_sums.begin(), column_sums.end(), 0);
        for (int y = std::max(0, first_row - kWindowRadius);
             y <= std::min(picture.height - 1, first_row + kWindowRadius); ++y)
            add_row_differences(picture, y, d, p.to_left, +1, column_sums);
        for (int y = first_row; y < end_row; ++y) {
            if (y > first_row) {
                if (y + kWindowRadius < picture.height)
                    add_row_differences(picture, y + kWindowRadius, d, p.to_left, +1, column_sums);
                if (y - kWindowRadius - 1 >= 0)
                    add_row_differences(picture, y - kWindowRadius - 1, d, p.to_left, -1, column_sums);
            }
            for (std::size_t c = 0; c < width; ++c) prefix[c + 1] = prefix[c] + column_sums[c];
            uint32_t* cost = best_cost.data() + std::size_t(y - first_row) * width;
            uint16_t* chosen = separations.data() + std::size_t(y) * width;
            for (int c = p.first; c <= p.last; ++c) {
                const auto window = uint32_t(prefix[std::size_t(c + kWindowRadius + 1)] -
                                             prefix[std::size_t(c - kWindowRadius)]);
                if (window < cost[c]) {
                    cost[c] = window;
                    chosen[c] = uint16_t(d);
                }
            }
        }
    }
    for (int y = first_row; y < end_row; ++y) {
        const int window_rows = std::min(picture.height - 1, y + kWindowRadius) - std::max(0, y - kWindowRadius) + 1;
        const double limit = max_difference * window_rows * (2 * kWindowRadius + 1);
        const uint32_t* cost = best_cost.data() + std::size_t(y - first_row) * width;
        uint16_t* chosen = separations.data() + std::size_t(y) * width;
        for (std::size_t c = 0; c < width; ++c)
            if (double(cost[c]) > limit) chosen[c] = kNoSeparation;
    }
}

}  // namespace

SeparationRange separation_range(int repeat, int width) {
    return {std::max(1, repeat / 5), std::min(width - 1, repeat + repeat / 8 + 1)};
}

std::vector<uint16_t> match_separations(const GreyPicture& picture, SeparationRange range, int anchor,
                                        double max_difference, unsigned threads) {
    std::vector<uint16_t> separations(picture.values.size(), kNoSeparation);
    range.low = std::max(range.low, 1);
    range.high = std::min(range.high, picture.width - 1);
    for_row_bands(picture.height, kBandRows, threads, [&](int first, int end) {
        match_band(picture, range, anchor, max_difference, first, end, separations);
    });
    return separations;
}

std::vector<uint16_t> median_filter(const std::vector<uint16_t>& separations, int width, int height,
                                    int radius, unsigned threads) {
    std::vector<uint16_t> out(separations.size(), kNoSeparation);
    for_row_bands(height, kBandRows, threads, [&](int first, int end) {
        std::vector<uint16_t> window;
        for (int y = first; y < end; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::size_t at = std::size_t(y) * std::size_t(width) + std::size_t(x);
                if (separations[at] == kNoSeparation) continue;
                window.clear();
                for (int v = std::max(0, y - radius); v <= std::min(height - 1, y + radius); ++v)
                    for (int u = std::max(0, x - radius); u <= std::min(width - 1, x + radius); ++u) {
                        const uint16_t s = separations[std::size_t(v) * std::size_t(width) + std::size_t(u)];
                        if (s != kNoSeparation) window.push_back(s);
                    }
                const auto middle = window.begin() + std::ptrdiff_t(window.size() / 2);
                std::nth_element(window.begin(), middle, window.end());
                out[at] = *middle;
            }
        }
    });
    return out;
}

}  // namespace reveal
