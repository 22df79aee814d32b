// The recursive Gaussian behind gaussian_blur for larger standard deviations: each axis is
// filtered by a causal and an anti-causal fourth-order recursion (two complex first-order
// poles each way) whose impulse response is a fitted sum of damped cosines and sines,
//   h(x) = (1.680 cos(0.6318 x/s) + 3.735 sin(0.6318 x/s)) e^(-1.783 x/s)
//        + (-0.6803 cos(1.997 x/s) - 0.2598 sin(1.997 x/s)) e^(-1.723 x/s),   x >= 0,
// an approximation of e^(-x^2 / 2 s^2) within 0.05% of its peak at every sample. The two
// halves together are scaled so their sum over all samples is exactly one, so a constant
// picture stays constant. Edges are extended (the recursions start in the steady state of
// the edge value), the cost per sample does not depend on the standard deviation, and the
// arithmetic is single precision in 16 lanes at a time.
#pragma once

#include "imaging/image.h"

namespace vel::imaging::gaussian_detail {

// Blurs src into dst (same shape, bpp 1, 3 or 4, may be the same view) with standard
// deviation sigma > 0. False when working memory cannot be had (dst unwritten).
bool recursive_gaussian(const ImageView& src, const ImageView& dst, double sigma);

}  // namespace vel::imaging::gaussian_detail
