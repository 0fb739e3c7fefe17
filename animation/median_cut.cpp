#include "animation/median_cut.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace animation {
namespace {

struct Entry {
    uint32_t color;  // 0xRRGGBB
    uint32_t count;  // pixels of that colour
    uint8_t index;   // its palette colour
};

uint8_t channel(uint32_t color, int c) { return uint8_t(color >> (16 - 8 * c)); }

// Counts and sums of a run of entries, enough for the squared distances from their mean.
struct Moments {
    double count = 0;
    std::array<double, 3> sum{}, squares{};

    void add(const Entry& entry) {
        count += entry.count;
        for (int c = 0; c < 3; ++c) {
            const double value = channel(entry.color, c);
            sum[c] += value * entry.count;
            squares[c] += value * value * entry.count;
        }
    }
    double spread(int c) const { return count > 0 ? squares[c] - sum[c] * sum[c] / count : 0; }
    double spread() const { return spread(0) + spread(1) + spread(2); }
};

struct Box {
    std::size_t begin, end;  // entries [begin, end)
    Moments moments;
};

Moments moments_of(std::span<const Entry> entries) {
    Moments moments;
    for (const Entry& entry : entries) moments.add(entry);
    return moments;
}

// A counting sort of the entries by one channel, keeping the order of equal values.
void sort_by_channel(std::span<Entry> entries, int c) {
    std::array<std::size_t, 257> starts{};
    for (const Entry& entry : entries) ++starts[channel(entry.color, c) + 1u];
    for (std::size_t v = 1; v < starts.size(); ++v) starts[v] += starts[v - 1];
    std::vector<Entry> sorted(entries.size());
    for (const Entry& entry : entries) sorted[starts[channel(entry.color, c)]++] = entry;
    std::copy(sorted.begin(), sorted.end(), entries.begin());
}

// Sorts the box along its widest channel and returns the first entry of the upper half: the cut
// that leaves the least spread in the two halves together.
std::size_t best_cut(std::vector<Entry>& entries, const Box& box) {
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        if (box.moments.spread(c) > box.moments.spread(widest)) widest = c;
    sort_by_channel(std::span(entries).subspan(box.begin, box.end - box.begin), widest);
    Moments lower;
    std::size_t cut = box.begin + 1;
    double least = std::numeric_limits<double>::infinity();
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
        lower.add(entries[i]);
        Moments upper;
        upper.count = box.moments.count - lower.count;
        for (int c = 0; c < 3; ++c) {
            upper.sum[c] = box.moments.sum[c] - lower.sum[c];
            upper.squares[c] = box.moments.squares[c] - lower.squares[c];
        }
        const double spread = lower.spread() + upper.spread();
        if (spread < least) {
            least = spread;
            cut = i + 1;
        }
    }
    return cut;
}

// The distinct colours of the picture with their counts, ascending.
std::vector<Entry> distinct_colors(std::span<const uint8_t> rgb) {
    std::vector<uint32_t> colors(rgb.size() / 3);
    for (std::size_t i = 0; i < colors.size(); ++i)
        colors[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    std::sort(colors.begin(), colors.end());
    std::vector<Entry> entries;
    for (const uint32_t color : colors) {
        if (!entries.empty() && entries.back().color == color)
            ++entries.back().count;
        else
            entries.push_back({color, 1, 0});
    }
    return entries;
}

int distance(const std::array<uint8_t, 3>& color, uint32_t other) {
    int sum = 0;
    for (int c = 0; c < 3; ++c) {
        const int d = int(channel(other, c)) - color[std::size_t(c)];
        sum += d * d;
    }
    return sum;
}

// The palette ordered by red, to find a colour's nearest entry by looking outwards from its red
// and stopping where red alone is further than the best found.
struct PaletteSearch {
    std::vector<std::array<uint8_t, 3>> colors;  // by red
    std::vector<uint8_t> indices;                // their places in the palette

    explicit PaletteSearch(const std::vector<std::array<uint8_t, 3>>& palette) {
        std::vector<uint8_t> order(palette.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = uint8_t(i);
        std::stable_sort(order.begin(), order.end(),
                         [&](uint8_t a, uint8_t b) { return palette[a][0] < palette[b][0]; });
        for (const uint8_t i : order) {
            colors.push_back(palette[i]);
            indices.push_back(i);
        }
    }

    // The nearest entry, the first in palette order among equally near ones; `guess` is a
    // near one to start from.
    uint8_t nearest(uint32_t color, uint8_t guess,
                    const std::vector<std::array<uint8_t, 3>>& palette) const {
        uint8_t best = guess;
        int least = distance(palette[guess], color);
        const int red = channel(color, 0);
        const auto start = std::lower_bound(
            colors.begin(), colors.end(), red,
            [](const std::array<uint8_t, 3>& c, int value) { return c[0] < value; });
        const auto consider = [&](std::size_t i) {
            const int d = distance(colors[i], color);
            if (d < least || (d == least && indices[i] < best)) {
                least = d;
                best = indices[i];
            }
        };
        for (std::size_t i = std::size_t(start - colors.begin()); i < colors.size(); ++i) {
            const int dr = colors[i][0] - red;
            if (dr * dr > least) break;
            consider(i);
        }
        for (std::size_t i = std::size_t(start - colors.begin()); i-- > 0;) {
            const int dr = red - colors[i][0];
            if (dr * dr > least) break;
            consider(i);
        }
        return best;
    }
};

}  // namespace

void median_cut(std::span<const uint8_t> rgb, int max_colors,
                std::vector<std::array<uint8_t, 3>>& palette, std::vector<uint8_t>& indices) {
    std::vector<Entry> entries = distinct_colors(rgb);
    std::vector<Box> boxes;
    if (!entries.empty()) boxes.push_back({0, entries.size(), moments_of(entries)});
    while (boxes.size() < std::size_t(std::clamp(max_colors, 1, 256))) {
        Box* widest = nullptr;
        for (Box& box : boxes)
            if (box.end - box.begin > 1 &&
                (!widest || box.moments.spread() > widest->moments.spread()))
                widest = &box;
        if (!widest) break;  // every box is one colour
        const std::size_t cut = best_cut(entries, *widest);
        const std::size_t end = widest->end;
        widest->end = cut;
        widest->moments =
            moments_of(std::span(entries).subspan(widest->begin, cut - widest->begin));
        boxes.push_back({cut, end, moments_of(std::span(entries).subspan(cut, end - cut))});
    }
    palette.clear();
    for (const Box& box : boxes) {
        std::array<uint8_t, 3> mean{};
        for (int c = 0; c < 3; ++c)
            mean[std::size_t(c)] = uint8_t(std::lround(box.moments.sum[c] / box.moments.count));
        palette.push_back(mean);
    }

    // Each distinct colour takes the palette colour nearest to it, which is most often its own
    // box's mean; each pixel then takes its colour's.
    const PaletteSearch search(palette);
    for (std::size_t b = 0; b < boxes.size(); ++b)
        for (std::size_t i = boxes[b].begin; i < boxes[b].end; ++i)
            entries[i].index = search.nearest(entries[i].color, uint8_t(b), palette);
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.color < b.color; });
    indices.resize(rgb.size() / 3);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const uint32_t color =
            uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
        const auto at =
            std::lower_bound(entries.begin(), entries.end(), color,
                             [](const Entry& e, uint32_t value) { return e.color < value; });
        indices[i] = at->index;
    }
}

}  // namespace animation
