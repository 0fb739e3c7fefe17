// Separations to a sixteenth of a pixel by semi-global matching: the picture is its own left and
// right view, every pixel is paired with a look-alike point to its left, and the matching cost is
// summed along paths across and down the picture with penalties for small and large steps, so
// that surfaces come out smooth and their edges sharp. Pixels whose pair is not clearly the best,
// or that the match from the other side disagrees with (points hidden at depth edges), get no
// separation.
//
// The picture is matched in bands of rows that overlap, each band on its own thread, so memory
// grows with the band and not with the picture.
#pragma once

#include <cstdint>
#include <vector>

#include "reveal/grey_picture.h"

namespace reveal {

inline constexpr int kSubPixels = 16;  // separations are counted in sixteenths of a pixel
inline constexpr uint16_t kUnmatched = UINT16_MAX;
// The matcher counts sixteenths in 15 bits: wider separations are matched on a picture halved
// in width.
inline constexpr int kMatcherMaxSeparation = 2000;

struct SeparationRange {
    int low = 0;   // at least 1
    int high = 0;  // below the picture's width
};

// One separation per pixel (rows top to bottom, in sixteenths of a pixel) between the pixel and
// its partner to the left; kUnmatched where there is none. Columns left of first_paired_column
// never have one. `threads` 0: one per processor.
std::vector<uint16_t> match_pairs(const GreyPicture& picture, SeparationRange range,
                                  unsigned threads = 0);

// The first column the matcher pairs: it looks for partners over the whole range.
int first_paired_column(SeparationRange range);

}  // namespace reveal
