// Symmetric linking: each point links its two projections, unless one eye cannot see it; the
// chains of links are kept sorted, so linking a pair that a chain already joins costs nothing
// and the chain's other links are kept.
#include "engine/symmetric_links.h"

#include <algorithm>

namespace engine {
namespace {

// Joins `left` and `right` (left < right) in the chains, where same[x] <= x. Walking down the
// chain from `right`, the pair is merged in where it falls, so every chain stays descending.
void join(int32_t* same, int32_t left, int32_t right) {
    for (int32_t k = same[right]; k != right && k != left; k = same[right]) {
        if (k > left) {
            right = k;  // right already reaches k: join k and left instead
        } else {
            right = left;  // right reaches past left: left joins what right reached
            left = k;
        }
    }
    same[right] = left;
}

}  // namespace

bool seen_by_both_eyes(std::span<const int16_t> separation, int c, int nearest) {
    const int count = static_cast<int>(separation.size());
    const int s = separation[std::size_t(c)];
    for (int t = 1, ray = s - 2; ray > nearest; ++t, ray -= 2) {
        if (c - t >= 0 && separation[std::size_t(c) - std::size_t(t)] < ray) return false;
        if (c + t < count && separation[std::size_t(c) + std::size_t(t)] < ray) return false;
    }
    return true;
}

int32_t link_symmetric(std::span<const int16_t> separation, int line_index, std::span<int32_t> same,
                       std::span<int32_t> dot_of_pixel) {
    const int count = static_cast<int>(separation.size());
    if (count <= 0) return 0;
    int32_t* chain = same.data();
    for (int x = 0; x < count; ++x) chain[x] = x;
    const int nearest = *std::min_element(separation.begin(), separation.end());
    const int odd_line = line_index & 1;
    for (int c = 0; c < count; ++c) {
        const int s = separation[std::size_t(c)];
        const int left = c - (s + (s & odd_line)) / 2;
        const int right = left + s;
        if (left < 0 || right >= count || !seen_by_both_eyes(separation, c, nearest)) continue;
        join(chain, left, right);
    }
    int32_t dots = 0;
    for (int x = 0; x < count; ++x)
        dot_of_pixel[std::size_t(x)] = chain[x] == x ? dots++ : dot_of_pixel[std::size_t(chain[x])];
    return dots;
}

}  // namespace engine
