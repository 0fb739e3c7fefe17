#include "reveal/pair_matcher.h"

#include <algorithm>
#include <mutex>

#include "reveal/row_threads.h"

// A build without the stereo library (the browser's) matches nothing: every picture is then
// refused as holding no stereogram, never answered wrongly.
#if __has_include(<opencv2/calib3d.hpp>)
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#define REVEAL_HAS_MATCHER 1
#else
#define REVEAL_HAS_MATCHER 0
#endif

namespace reveal {
namespace {

constexpr int kBandRows = 256;
constexpr int kOverlapRows = 16;  // rows above and below a band that steer its paths
constexpr int kBlockSize = 5;
// Smoothness penalties for a step of one disparity and for a larger one, per pixel of the block.
constexpr int kSmallStep = 8 * kBlockSize * kBlockSize;
constexpr int kLargeStep = 48 * kBlockSize * kBlockSize;
constexpr int kUniqueness = 5;  // percent the best cost must beat the second best by
constexpr int kCrossCheck = 1;  // pixels the match from the other side may differ by
constexpr int kPrefilterCap = 31;

// The matcher counts disparities in sixteens: the range grows downwards to fill them, so that no
// separation above range.high, a multiple of a low one among them, is tried.
int disparity_count(SeparationRange range) { return (range.high - range.low + 16) / 16 * 16; }
int lowest_tried(SeparationRange range) {
    return std::max(1, range.high + 1 - disparity_count(range));
}

#if REVEAL_HAS_MATCHER
void match_band(const GreyPicture& picture, SeparationRange range, int first, int end,
                std::vector<uint16_t>& out) {
    const int top = std::max(0, first - kOverlapRows);
    const int bottom = std::min(picture.height, end + kOverlapRows);
    // The matcher takes a picture and its view as read-only; both are this band of the picture.
    const cv::Mat band(bottom - top, picture.width, CV_8UC1,
                       const_cast<uint8_t*>(picture.row(top)));
    const int low = lowest_tried(range);
    const int count = disparity_count(range);
    const cv::Ptr<cv::StereoSGBM> matcher =
        cv::StereoSGBM::create(low, count, kBlockSize, kSmallStep, kLargeStep, kCrossCheck,
                               kPrefilterCap, kUniqueness, 0, 0, cv::StereoSGBM::MODE_SGBM_3WAY);
    cv::Mat disparity;
    matcher->compute(band, band, disparity);
    const int16_t invalid = int16_t((low - 1) * kSubPixels);
    for (int y = first; y < end; ++y) {
        const int16_t* in = disparity.ptr<int16_t>(y - top);
        uint16_t* row = out.data() + std::size_t(y) * std::size_t(picture.width);
        for (int x = 0; x < picture.width; ++x)
            row[x] =
                in[x] <= invalid || in[x] < range.low * kSubPixels ? kUnmatched : uint16_t(in[x]);
    }
}
#endif

}  // namespace

int first_paired_column(SeparationRange range) {
    return lowest_tried(range) + disparity_count(range);
}

std::vector<uint16_t> match_pairs(const GreyPicture& picture, SeparationRange range,
                                  unsigned threads) {
    std::vector<uint16_t> separations(picture.values.size(), kUnmatched);
    range.low = std::max(range.low, 1);
    range.high = std::min(range.high, picture.width - 1);
    if (range.high < range.low || picture.height < 1) return separations;
#if REVEAL_HAS_MATCHER
    // Our bands are the threads; the matcher starts none of its own.
    static std::once_flag single;
    std::call_once(single, [] { cv::setNumThreads(1); });
    for_row_bands(picture.height, kBandRows, threads,
                  [&](int first, int end) { match_band(picture, range, first, end, separations); });
#else
    (void)threads;
#endif
    return separations;
}

}  // namespace reveal
