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
// as 0.1, which leaves an 8-bit picture unchanged).
//  - sigma up to kGaussianDirectSigma: direct convolution with the sampled Gaussian cut at
//    3 sigma (at least one pixel each side), weights in 16-bit fixed point summing exactly
//    to one, the intermediate row kept to 1/256 of a level; a constant picture stays
//    constant and the result is within one level of the exact convolution.
//  - larger sigma: three successive box blurs per axis whose widths give the variance
//    closest to sigma squared, cost independent of sigma. Measured on an impulse, the
//    three-box kernel's standard deviation is within 0.2 pixel (and 3%) of sigma, and its
//    values differ from the sampled Gaussian by at most 3 to 6% of the Gaussian's peak
//    (up to 11% just above the switch, where the box widths are coarsest).
constexpr double kGaussianDirectSigma = 3.0;
bool gaussian_blur(const ImageView& src, const ImageView& dst, double sigma);

// Box blur of radius `radius` pixels (a (2 radius + 1)-wide box each way, radius at least 1)
// blended with the original by `strength`: dst = src + strength x (box - src), strength
// clamped to 0..1 (NaN counts as 0), rounded to the nearest level.
bool box_blur(const ImageView& src, const ImageView& dst, int radius, float strength);

}  // namespace vel::imaging
