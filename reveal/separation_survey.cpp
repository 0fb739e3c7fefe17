// Each place is a window of kPlaceWidth x kPlaceRows pixels; its cost at separation k is the sum
// of absolute differences to the window k pixels to its right. Random dots differ a lot except at
// the separation of their pair, where the cost drops to what noise and compression leave.
#include "reveal/separation_survey.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "reveal/row_threads.h"

namespace reveal {
namespace {

constexpr int kPlaceWidth = 16;
constexpr int kPlaceRows = 5;
constexpr int kGridRows = 48;
constexpr int kGridColumns = 48;
// A place matches when its best window costs at most this share of a typical one...
constexpr double kMatchShare = 0.5;
// ...and of every window a few pixels to either side of it (a dip, not a slope).
constexpr double kDipShare = 0.6;
constexpr int kDipNear = 3, kDipFar = 6;
// Windows this close to the best one count as equally good; the smallest separation among them
// wins, so a multiple of the true separation never does.
constexpr double kNearBest = 0.5;
// A typical window must differ by at least this much per pixel: a flat colour matches anything.
constexpr int kLeastDifference = 3;
// Separations this share of places lie beyond are stray matches, left out of low and high.
constexpr double kStrayShare = 0.01;
// No separation below this share of the usual one is taken for one of the picture's.
constexpr double kLowestShare = 0.45;

struct Place {
    int x = 0, y = 0;    // the window's left column and top row
    int separation = 0;  // 0: no match
};

int place_separation(const GreyPicture& picture, int x, int y, int low, int high,
                     std::vector<uint32_t>& cost) {
    high = std::min(high, picture.width - kPlaceWidth - x);
    if (high - low < 2 * kDipFar) return 0;
    cost.assign(std::size_t(high - low) + 1, 0);
    for (int r = 0; r < kPlaceRows; ++r) {
        const uint8_t* row = picture.row(y + r) + x;
        for (int k = low; k <= high; ++k) {
            uint32_t sum = 0;
            for (int i = 0; i < kPlaceWidth; ++i) sum += uint32_t(std::abs(row[i] - row[i + k]));
            cost[std::size_t(k - low)] += sum;
        }
    }
    std::vector<uint32_t> sorted = cost;
    const auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    const double typical = *middle;
    if (typical < kLeastDifference * kPlaceWidth * kPlaceRows) return 0;
    const auto at = [&](int k) { return double(cost[std::size_t(k - low)]); };
    const auto is_dip = [&](int k) {
        if (at(k) > kMatchShare * typical) return false;
        for (int d = kDipNear; d <= kDipFar; ++d) {
            if (k - d >= low && at(k) > kDipShare * at(k - d)) return false;
            if (k + d <= high && at(k) > kDipShare * at(k + d)) return false;
        }
        return k - kDipNear >= low && k + kDipNear <= high;
    };
    double best = typical;
    for (int k = low; k <= high; ++k) best = std::min(best, at(k));
    const double good_enough = best + kNearBest * (typical - best);
    for (int k = low; k <= high; ++k) {
        if (at(k) > good_enough) continue;
        int chosen = k;  // the best of this run of good separations
        for (int j = k + 1; j <= high && at(j) <= good_enough; ++j)
            if (at(j) < at(chosen)) chosen = j;
        return is_dip(chosen) ? chosen : 0;
    }
    return 0;
}

int median_of(std::vector<int> values) {
    if (values.empty()) return 0;
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

}  // namespace

std::optional<Survey> survey_separations(const GreyPicture& picture, int low, int high) {
    low = std::max(low, 1);
    high = std::min(high, picture.width - kPlaceWidth - 1);
    if (high - low < 2 * kDipFar || picture.height < kPlaceRows) return std::nullopt;
    const int grid_rows = std::min(kGridRows, picture.height / kPlaceRows);
    const int columns = picture.width - kPlaceWidth - low;
    const int grid_columns = std::min(kGridColumns, std::max(1, columns / 4));
    std::vector<Place> places;
    for (int gy = 0; gy < grid_rows; ++gy)
        for (int gx = 0; gx < grid_columns; ++gx)
            places.push_back(
                {int(int64_t(gx) * columns / grid_columns),
                 int(int64_t(gy) * (picture.height - kPlaceRows) / std::max(1, grid_rows - 1)), 0});
    for_row_bands(int(places.size()), 8, 0, [&](int first, int end) {
        std::vector<uint32_t> cost;
        for (int i = first; i < end; ++i) {
            Place& place = places[std::size_t(i)];
            place.separation = place_separation(picture, place.x, place.y, low, high, cost);
        }
    });

    std::vector<int> found, border;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].separation == 0) continue;
        found.push_back(places[i].separation);
        const int gy = int(i) / grid_columns, gx = int(i) % grid_columns;
        if (gy < 2 || gy >= grid_rows - 2 || gx < 2) border.push_back(places[i].separation);
    }
    if (found.empty()) return std::nullopt;
    // Places too near the right side to hold a pair of the usual separation do not count.
    const int usual = median_of(found);
    int room = 0;
    for (const Place& place : places)
        if (place.x + kPlaceWidth + usual < picture.width) ++room;
    Survey survey;
    survey.matched_share = double(found.size()) / double(std::max(room, 1));
    if (survey.matched_share < kMatchedShareNeeded) return std::nullopt;
    // The separations of one stereogram lie within a factor of two of each other: matches far
    // below the usual one are strays (a texture's own fine detail, noise).
    std::sort(found.begin(), found.end());
    found.erase(found.begin(),
                std::lower_bound(found.begin(), found.end(), int(kLowestShare * usual)));
    const auto stray = std::size_t(double(found.size()) * kStrayShare);
    survey.low = found[stray];
    // Separations beyond twice the smallest are multiples of smaller ones.
    const auto single =
        std::size_t(std::upper_bound(found.begin(), found.end(), 2 * survey.low) - found.begin());
    survey.high = found[single - 1 - std::min(single - 1, stray)];
    survey.background = border.size() >= 4 ? median_of(border) : usual;
    const int tolerance = std::max(1, survey.background / 50);
    std::size_t nearer = 0, farther = 0;
    for (const int s : found) {
        if (s >= 2 * survey.low) break;  // a multiple of a smaller separation
        nearer += s < survey.background - tolerance ? 1 : 0;
        farther += s > survey.background + tolerance ? 1 : 0;
    }
    survey.converging = farther > nearer;
    return survey;
}

}  // namespace reveal
