#include "reveal/pattern_width.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "reveal/row_threads.h"

namespace reveal {
namespace {

// A repeat counts when its mean difference lies this far (as a share of the way from the best
// to the typical difference) above the best: random dots differ a lot except at the repeat.
constexpr double kNearBest = 0.2;
// A picture repeats when the best difference is below this share of the typical one.
constexpr double kRepeating = 0.6;

}  // namespace

std::optional<Repeat> find_repeat(const GreyPicture& picture, int low, int high) {
    low = std::max(low, 1);
    high = std::min(high, picture.width - 1);
    if (high < low || picture.height < 1) return std::nullopt;
    const int rows = std::min(picture.height, kSampledRows);
    const int candidates = high - low + 1;
    std::vector<double> score(std::size_t(candidates), 0.0);
    // Each band of candidate repeats sums over the same sampled rows.
    for_row_bands(candidates, 64, 0, [&](int first, int end) {
        for (int k = first; k < end; ++k) {
            const int repeat = low + k;
            uint64_t sum = 0;
            for (int r = 0; r < rows; ++r) {
                const uint8_t* row = picture.row(int(int64_t(r) * picture.height / rows));
                for (int x = 0; x + repeat < picture.width; ++x)
                    sum += uint64_t(std::abs(row[x] - row[x + repeat]));
            }
            score[std::size_t(k)] = double(sum) / (double(rows) * double(picture.width - repeat));
        }
    });
    std::vector<double> sorted = score;
    std::nth_element(sorted.begin(), sorted.begin() + candidates / 2, sorted.end());
    const double typical = sorted[std::size_t(candidates / 2)];
    const double best = *std::min_element(score.begin(), score.end());
    if (!(best < kRepeating * typical)) return std::nullopt;
    const double good_enough = best + kNearBest * (typical - best);
    for (int k = 0; k < candidates; ++k)
        if (score[std::size_t(k)] <= good_enough) {
            // The best of this run of good repeats.
            int chosen = k;
            for (int j = k + 1; j < candidates && score[std::size_t(j)] <= good_enough; ++j)
                if (score[std::size_t(j)] < score[std::size_t(chosen)]) chosen = j;
            return Repeat{low + chosen, typical};
        }
    return std::nullopt;
}

std::optional<Repeat> find_repeat_near(const GreyPicture& picture, int pattern_width) {
    // The range stays below twice its start, so no multiple of the repeat competes with it.
    return find_repeat(picture, pattern_width * 2 / 3 + 1, pattern_width + 1);
}

}  // namespace reveal
