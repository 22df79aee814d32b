// Rank filters over a square window: minimum, maximum, midpoint and median. Each channel of
// each pixel (alpha included for 4-byte pixels) becomes a statistic of the same channel over
// the (2 radius + 1) x (2 radius + 1) square centred on it, the picture's edge pixels
// extended outward. src and dst have the same shape (bpp 1, 3 or 4) and may be the same view.
// False, writing nothing, for invalid or mismatched views or when working memory is missing.
#pragma once

#include "imaging/image.h"

namespace vel::imaging {

enum class RankKind : int {
    Minimum = 0,   // the smallest value
    Maximum = 1,   // the largest value
    Midpoint = 2,  // (smallest + largest + 1) / 2
    Median = 3,    // the middle value of the (2r + 1)^2 sorted values
};

// Radius 0 or less copies. Minimum, maximum and midpoint cost the same at every radius
// (radii past the picture's larger side act as that side); the median keeps a histogram
// per column and one for the window (constant time per pixel), radii above 127 act as 127.
bool rank_filter(const ImageView& src, const ImageView& dst, int radius, RankKind kind);

}  // namespace vel::imaging
