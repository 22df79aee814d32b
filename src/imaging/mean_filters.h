// Mean filters over a square window. Each channel of each pixel (alpha included for 4-byte
// pixels) becomes a mean of the same channel over the (2 radius + 1) x (2 radius + 1)
// square centred on it, the picture's edge pixels extended outward. src and dst have the
// same shape (bpp 1, 3 or 4) and may be the same view. Any radius costs the same (window
// sums from running sums); radius 0 or less copies, radii above 65535 act as 65535. False,
// writing nothing, for invalid or mismatched views or when working memory is missing.
#pragma once

#include "imaging/image.h"

namespace vel::imaging {

enum class MeanKind : int {
    Arithmetic = 0,  // sum / n, rounded to nearest
    Geometric = 1,   // (product of the values)^(1/n); 0 when the window holds a 0
    Harmonic = 2,    // n / (sum of 1 / value); 0 when the window holds a 0
};

// The geometric and harmonic means sum the logarithms and reciprocals in fixed point
// (2^-24 steps), so they are within one level of the exact mean.
bool mean_filter(const ImageView& src, const ImageView& dst, int radius, MeanKind kind);

}  // namespace vel::imaging
