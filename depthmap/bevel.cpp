// The distance transform is the exact two-pass one by lower envelopes of parabolas: one pass
// down every column, then one along every row, linear in the number of pixels.
#include "depthmap/bevel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace depthmap {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One line of the transform: out[q] = min over p of (q - p)^2 + f[p]. `f` has a zero beyond
// both ends of the line (the outside border), so every value stays finite.
void transform_line(std::span<const float> f, std::span<float> out, std::vector<int>& sites,
                    std::vector<float>& bounds) {
    const int n = int(f.size());
    // Sites -1 and n stand for the outside border.
    const auto value = [&](int p) { return p < 0 || p >= n ? 0.0f : f[std::size_t(p)]; };
    const auto meet = [&](int p, int q) {  // where the parabolas of p and q cross
        return ((value(q) + float(q) * float(q)) - (value(p) + float(p) * float(p))) /
               (2.0f * float(q - p));
    };
    sites.assign(1, -1);
    bounds.assign(1, -kInfinity);
    for (int q = 0; q <= n; ++q) {
        if (q < n && value(q) == kInfinity) continue;
        float s = meet(sites.back(), q);
        while (s <= bounds.back()) {
            sites.pop_back();
            bounds.pop_back();
            s = meet(sites.back(), q);
        }
        sites.push_back(q);
        bounds.push_back(s);
    }
    std::size_t k = 0;
    for (int q = 0; q < n; ++q) {
        while (k + 1 < sites.size() && bounds[k + 1] < float(q)) ++k;
        const float d = float(q - sites[k]);
        out[std::size_t(q)] = d * d + value(sites[k]);
    }
}

}  // namespace

std::vector<float> squared_distance_to_outside(std::span<const uint8_t> inside, int width,
                                               int height) {
    const std::size_t w = std::size_t(width), h = std::size_t(height);
    std::vector<float> grid(w * h);
    for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = inside[i] ? kInfinity : 0.0f;

    std::vector<float> line(std::max(w, h)), result(std::max(w, h));
    std::vector<int> sites;
    std::vector<float> bounds;
    for (std::size_t x = 0; x < w; ++x) {
        for (std::size_t y = 0; y < h; ++y) line[y] = grid[y * w + x];
        transform_line(std::span(line).first(h), std::span(result).first(h), sites, bounds);
        for (std::size_t y = 0; y < h; ++y) grid[y * w + x] = result[y];
    }
    for (std::size_t y = 0; y < h; ++y) {
        const std::span<float> row(grid.data() + y * w, w);
        std::copy(row.begin(), row.end(), line.begin());
        transform_line(std::span(line).first(w), row, sites, bounds);
    }
    return grid;
}

float bevel_height(float distance, float bevel) {
    if (bevel <= 0.0f || distance >= bevel) return 1.0f;
    const float t = 1.0f - std::max(distance, 0.0f) / bevel;
    return std::sqrt(1.0f - t * t);
}

}  // namespace depthmap
