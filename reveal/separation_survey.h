// A first look at a stereogram: which separations its pairs of look-alike points have, found by
// matching small windows on a sparse grid of places. Each place is matched on its own, so a near
// surface that covers most of the picture, a slope whose separation changes along every row, or
// a picture scaled by any factor are surveyed alike. A picture whose places match nothing (a
// photograph, noise, one flat colour) has no separations.
#pragma once

#include <optional>
#include <vector>

#include "reveal/grey_picture.h"

namespace reveal {

inline constexpr int kMinSeparation = 4;
inline constexpr int kMaxSeparation = 3100;  // a little above the largest pattern width
// Below this share of matched places the picture is taken for no stereogram.
inline constexpr double kMatchedShareNeeded = 0.4;

struct Survey {
    int low = 0;         // the smallest separation found (a few stray places left out)
    int high = 0;        // the largest below twice the smallest (larger ones are multiples)
    int background = 0;  // the separation around the picture's border, where the far plane lies
    // True when the pairs are made for eyes that converge: the shapes inside have larger
    // separations than the background around them.
    bool converging = false;
    double matched_share = 0;  // of the places surveyed
};

// The survey, looking for separations between `low` and `high` (clamped to what the picture's
// width allows); nothing when too few places match.
std::optional<Survey> survey_separations(const GreyPicture& picture, int low = kMinSeparation,
                                         int high = kMaxSeparation);

}  // namespace reveal
