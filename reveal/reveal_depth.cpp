#include "reveal/reveal_depth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "reveal/depth_scale.h"
#include "reveal/pair_matcher.h"
#include "reveal/row_threads.h"
#include "reveal/separation_survey.h"

namespace reveal {
namespace {

// Below this share of paired pixels the picture is taken for no stereogram.
constexpr double kPairedShareNeeded = 0.25;
// The nearest separation shown is the one this share of the matched pixels lies beyond, so that
// a few stray matches do not dim the picture.
constexpr double kNearestShare = 0.002;
// Depth that spans less than this many pixels of separation is one flat plane.
constexpr double kLeastSpan = 0.5;

constexpr const char* kNoStereogram = "no stereogram found: the picture has no repeating pattern";

// The separations the matcher tries: the surveyed ones and a little room on either side, but
// none as large as twice the smallest, which every pair of that one matches as well.
SeparationRange matching_range(const Survey& survey, const RevealOptions& options, int width) {
    SeparationRange range{survey.low - survey.low / 16 - 1, survey.high + survey.high / 32 + 1};
    if (options.pattern_width > 0 && options.viewing != Viewing::Converging)
        range.high = std::max(range.high, options.pattern_width);
    range.high = std::min(range.high, std::max(2 * survey.low - 2, survey.high));
    range.low = std::max(range.low, 1);
    range.high = std::min(range.high, width - 1);
    return range;
}

// A picture with separations too wide for the matcher is matched at half its width.
GreyPicture halved(const GreyPicture& picture) {
    GreyPicture half;
    half.reset(picture.width / 2, picture.height);
    for (int y = 0; y < picture.height; ++y) {
        const uint8_t* in = picture.row(y);
        uint8_t* out = half.row(y);
        for (int x = 0; x < half.width; ++x) {
            const uint8_t* pair = in + 2 * std::size_t(x);
            out[x] = uint8_t((pair[0] + pair[1] + 1) / 2);
        }
    }
    return half;
}

// Tall pictures are matched on every other row, which halves the work: a row's neighbours
// differ from it by less than the matcher's blocks can tell apart.
constexpr int kTallPicture = 2048;

GreyPicture every_other_row(const GreyPicture& picture) {
    GreyPicture half;
    half.reset(picture.width, (picture.height + 1) / 2);
    for (int y = 0; y < half.height; ++y)
        std::copy_n(picture.row(2 * y), picture.width, half.row(y));
    return half;
}

std::vector<uint16_t> matched_rows(const GreyPicture& picture, SeparationRange range,
                                   unsigned threads, int& first_column);

std::vector<uint16_t> matched_separations(const GreyPicture& picture, SeparationRange range,
                                          unsigned threads, int& first_column) {
    if (picture.height <= kTallPicture) return matched_rows(picture, range, threads, first_column);
    const std::vector<uint16_t> half =
        matched_rows(every_other_row(picture), range, threads, first_column);
    std::vector<uint16_t> separations(picture.values.size());
    const auto w = std::size_t(picture.width);
    for (int y = 0; y < picture.height; ++y)
        std::copy_n(half.begin() + std::ptrdiff_t(std::size_t(y / 2) * w), w,
                    separations.begin() + std::ptrdiff_t(std::size_t(y) * w));
    return separations;
}

std::vector<uint16_t> matched_rows(const GreyPicture& picture, SeparationRange range,
                                   unsigned threads, int& first_column) {
    if (range.high <= kMatcherMaxSeparation) {
        first_column = first_paired_column(range);
        return match_pairs(picture, range, threads);
    }
    const GreyPicture half = halved(picture);
    const SeparationRange half_range{range.low / 2, (range.high + 1) / 2};
    const std::vector<uint16_t> found = match_pairs(half, half_range, threads);
    first_column = 2 * first_paired_column(half_range);
    std::vector<uint16_t> separations(picture.values.size(), kUnmatched);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint16_t s = found[std::size_t(y) * std::size_t(half.width) +
                                     std::size_t(std::min(x / 2, half.width - 1))];
            separations[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)] =
                s == kUnmatched ? kUnmatched : uint16_t(2 * s);
        }
    return separations;
}

// The separation below which `share` of the counted ones lie, in pixels.
double share_point(const std::vector<uint64_t>& histogram, double share) {
    uint64_t total = 0;
    for (const uint64_t c : histogram) total += c;
    const auto needed = uint64_t(double(total) * share);
    uint64_t seen = 0;
    for (std::size_t s = 0; s < histogram.size(); ++s)
        if ((seen += histogram[s]) > needed) return double(s) / kSubPixels;
    return double(histogram.size()) / kSubPixels;
}

// Fills the pixels of a row without a pair from their neighbours: a run between two matched
// pixels is a surface hidden behind a nearer one, so it takes the farther of the two.
void fill_row(uint16_t* row, int first, int width, bool converging) {
    int last_matched = -1;
    for (int x = first; x < width; ++x) {
        if (row[x] == kUnmatched) continue;
        if (last_matched < 0) {
            std::fill(row + first, row + x, row[x]);
        } else if (x - last_matched > 1) {
            const uint16_t a = row[last_matched], b = row[x];
            std::fill(row + last_matched + 1, row + x,
                      converging ? std::min(a, b) : std::max(a, b));
        }
        last_matched = x;
    }
    if (last_matched >= 0) std::fill(row + last_matched + 1, row + width, row[last_matched]);
}

std::optional<Survey> survey_for(const GreyPicture& stereogram, const RevealOptions& options) {
    return options.pattern_width > 0
               ? survey_separations(stereogram, kMinSeparation,
                                    options.pattern_width + options.pattern_width / 8 + 2)
               : survey_separations(stereogram);
}

// How many pixels found a partner, the background around the border and the nearest points.
// False when too few pixels paired for a stereogram.
bool measure_separations(const std::vector<uint16_t>& separations, int width, int height,
                         int first_column, int highest, RevealResult& result) {
    std::vector<uint64_t> all(std::size_t(highest + 2) * kSubPixels, 0), border(all.size(), 0);
    uint64_t paired = 0;
    const int border_rows = std::max(1, height / 16);
    const int border_end = std::min(width, first_column + std::max(8, width / 16));
    for (int y = 0; y < height; ++y) {
        const uint16_t* row = separations.data() + std::size_t(y) * std::size_t(width);
        const bool border_row = y < border_rows || y >= height - border_rows;
        for (int x = first_column; x < width; ++x) {
            if (row[x] == kUnmatched || row[x] >= all.size()) continue;
            ++paired;
            ++all[row[x]];
            if (border_row || x < border_end) ++border[row[x]];
        }
    }
    result.matched_share = double(paired) / (double(width - first_column) * double(height));
    if (result.matched_share < kPairedShareNeeded) return false;
    uint64_t border_count = 0;
    for (const uint64_t c : border) border_count += c;
    result.background = share_point(border_count > 0 ? border : all, 0.5);
    result.nearest = share_point(all, result.converging ? 1.0 - kNearestShare : kNearestShare);
    return true;
}

// Rows are filled and scaled in place, each moved left by the shift; rows where nothing paired
// take the nearest row that did.
void depth_in_place(std::vector<uint16_t>& separations, int width, int height, int first_column,
                    int shift, const DepthScale& scale, bool converging, unsigned threads) {
    std::vector<uint8_t> empty_row(std::size_t(height), 0);
    for_row_bands(height, 64, threads, [&](int first, int end) {
        std::vector<uint16_t> line(static_cast<std::size_t>(width));
        for (int y = first; y < end; ++y) {
            uint16_t* row = separations.data() + std::size_t(y) * std::size_t(width);
            std::copy_n(row, width, line.begin());
            fill_row(line.data(), first_column, width, converging);
            std::fill(row, row + width, kDepthFar);
            if (line[std::size_t(first_column)] == kUnmatched) {
                empty_row[std::size_t(y)] = 1;
                continue;
            }
            for (int x = first_column; x < width; ++x)
                row[x - shift] =
                    scale
                        .table[std::min<std::size_t>(line[std::size_t(x)], scale.table.size() - 1)];
        }
    });
    const auto row_at = [&](int y) {
        return separations.begin() + std::ptrdiff_t(std::size_t(y) * std::size_t(width));
    };
    int previous = -1;
    for (int y = 0; y < height; ++y) {
        if (!empty_row[std::size_t(y)]) {
            previous = y;
            continue;
        }
        int source = previous;
        for (int below = y + 1; below < height && source < 0; ++below)
            if (!empty_row[std::size_t(below)]) source = below;
        if (source >= 0) std::copy_n(row_at(source), width, row_at(y));
    }
}

}  // namespace

bool reveal_depth(const GreyPicture& stereogram, const RevealOptions& options, DepthMap& depth,
                  RevealResult& result, std::string& error) {
    const int width = stereogram.width, height = stereogram.height;
    const std::optional<Survey> survey = survey_for(stereogram, options);
    if (!survey) {
        error = kNoStereogram;
        return false;
    }
    result.converging = options.viewing == Viewing::Found ? survey->converging
                                                          : options.viewing == Viewing::Converging;
    const SeparationRange range = matching_range(*survey, options, width);
    int first_column = 0;
    std::vector<uint16_t> separations =
        matched_separations(stereogram, range, options.threads, first_column);
    if (first_column >= width ||
        !measure_separations(separations, width, height, first_column, range.high, result)) {
        error = kNoStereogram;
        return false;
    }
    if (std::abs(result.background - result.nearest) < kLeastSpan) {
        error = "the stereogram shows one flat plane: there is no depth to reveal";
        return false;
    }

    const DepthScale scale = choose_depth_scale({.background = result.background,
                                                 .nearest = result.nearest,
                                                 .converging = result.converging,
                                                 .pattern_width = options.pattern_width,
                                                 .depth_factor = options.depth_factor,
                                                 .pixels_per_inch = options.pixels_per_inch},
                                                range.high + 1);
    result.by_rule = scale.by_rule;
    // The engine takes a pair's depth from half a pattern width left of its right point.
    const int shift =
        scale.by_rule ? scale.rule.pattern_width / 2 : int(std::lround(result.background / 2));
    depth_in_place(separations, width, height, first_column, std::min(shift, first_column), scale,
                   result.converging, options.threads);
    depth.width = width;
    depth.height = height;
    depth.values = std::move(separations);
    return true;
}

bool difference_view(const GreyPicture& stereogram, const RevealOptions& options, GreyPicture& view,
                     RevealResult& result, std::string& error) {
    const std::optional<Survey> survey = survey_for(stereogram, options);
    if (!survey) {
        error = kNoStereogram;
        return false;
    }
    const int repeat = survey->background;
    result.background = repeat;
    view.reset(stereogram.width, stereogram.height);
    for (int y = 0; y < stereogram.height; ++y) {
        const uint8_t* in = stereogram.row(y);
        uint8_t* out = view.row(y);
        for (int x = repeat; x < stereogram.width; ++x)
            out[x] = uint8_t(std::abs(int(in[x]) - int(in[x - repeat])));
    }
    return true;
}

}  // namespace reveal
