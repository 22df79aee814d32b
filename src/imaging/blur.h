// Blurs on plain image operands: a true Gaussian and a box blur blended with the original.
// Both are separable, treat every byte of a pixel as its own channel (alpha included for
// 4-byte pixels), extend the picture's edge pixels outward, and work in place when src and
// dst are the same view. They return false, writing nothing, for invalid or mismatched
// views (different sizes or bytes per pixel, 8-byte pixels) or when their working memory
// cannot be had.
#pragma once

#include "imaging/image.h"

namespace vel::imaging {

// Gaussian blur with standard deviation `sigma` pixels (values of 0 or less, and NaN, count
// as 0.1, which leaves an 8-bit picture unchanged): a recursive filter per axis
// (imaging/gaussian_recursive.h) whose kernel is within 0.05% of the Gaussian's peak at
// every sample and is never cut, at a cost independent of sigma; a constant picture stays
// constant. Measured against exact convolution with the untruncated sampled Gaussian,
// results are within 0.55 level (0.5 of it the final rounding). Standard deviations above
// 256 x the picture's side (and above 65536) act as that bound, which changes the result
// by at most about one level.
bool gaussian_blur(const ImageView& src, const ImageView& dst, double sigma);

// Box blur of radius `radius` pixels (a (2 radius + 1)-wide box each way, radius at least 1)
// blended with the original by `strength`: dst = src + strength x (box - src), strength
// clamped to 0..1 (NaN counts as 0), rounded to the nearest level.
bool box_blur(const ImageView& src, const ImageView& dst, int radius, float strength);

}  // namespace vel::imaging
