#include "reveal/reveal_depth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "reveal/pattern_width.h"
#include "reveal/separation_map.h"

namespace reveal {
namespace {

// The nearest separation shown is the one this share of the matched pixels lies below, so that
// a few stray matches do not dim the picture.
constexpr double kNearestShare = 0.002;
// A window matches when its pixels differ by at most this share of what unrelated dots differ.
constexpr double kMatchingShare = 0.25;

int nearest_separation(const std::vector<uint16_t>& separations, int repeat) {
    std::vector<uint32_t> count(std::size_t(repeat) + 1, 0);
    uint64_t total = 0;
    for (const uint16_t s : separations) {
        if (s == kNoSeparation) continue;
        ++total;
        ++count[std::min<std::size_t>(s, std::size_t(repeat))];
    }
    const auto needed = uint64_t(double(total) * kNearestShare);
    uint64_t seen = 0;
    for (int s = 1; s <= repeat; ++s)
        if ((seen += count[std::size_t(s)]) > needed) return s;
    return repeat;
}

}  // namespace

bool choose_repeat(const GreyPicture& stereogram, int pattern_width, Repeat& repeat,
                   std::string& error) {
    const auto found =
        pattern_width > 0 ? find_repeat_near(stereogram, pattern_width) : find_repeat(stereogram);
    if (!found) {
        error = pattern_width > 0
                    ? "the picture does not repeat near the pattern width " +
                          std::to_string(pattern_width)
                    : "the picture does not repeat along its rows: it is not a stereogram";
        return false;
    }
    repeat = *found;
    return true;
}

bool reveal_depth(const GreyPicture& stereogram, const RevealOptions& options, GreyPicture& depth,
                  RevealResult& result, std::string& error) {
    Repeat repeat;
    if (!choose_repeat(stereogram, options.pattern_width, repeat, error)) return false;
    result.repeat = repeat.pixels;
    const int width = stereogram.width, height = stereogram.height;
    std::vector<uint16_t> separations = median_filter(
        match_separations(stereogram, separation_range(result.repeat, width), result.repeat / 2,
                          kMatchingShare * repeat.unrelated_difference, options.threads),
        width, height, kMedianRadius, options.threads);
    // Columns where the far plane's pair and its window do not fit could only match nearer planes.
    const int first = result.repeat - result.repeat / 2 + kWindowRadius;
    const int last = width - 1 - result.repeat / 2 - kWindowRadius;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x < first || x > last)
                separations[std::size_t(y) * std::size_t(width) + std::size_t(x)] = kNoSeparation;

    result.nearest = nearest_separation(separations, result.repeat);
    depth.reset(width, height);
    if (result.nearest >= result.repeat) return true;  // flat: all far
    const double span = result.repeat - result.nearest;
    for (std::size_t i = 0; i < separations.size(); ++i) {
        if (separations[i] == kNoSeparation) continue;
        const double t = std::clamp((result.repeat - separations[i]) / span, 0.0, 1.0);
        depth.values[i] = uint8_t(std::lround(t * 255.0));
    }
    return true;
}

bool difference_view(const GreyPicture& stereogram, const RevealOptions& options, GreyPicture& view,
                     RevealResult& result, std::string& error) {
    Repeat repeat;
    if (!choose_repeat(stereogram, options.pattern_width, repeat, error)) return false;
    result.repeat = repeat.pixels;
    view.reset(stereogram.width, stereogram.height);
    for (int y = 0; y < stereogram.height; ++y) {
        const uint8_t* in = stereogram.row(y);
        uint8_t* out = view.row(y);
        for (int x = result.repeat; x < stereogram.width; ++x)
            out[x] = uint8_t(std::abs(int(in[x]) - int(in[x - result.repeat])));
    }
    return true;
}

}  // namespace reveal
