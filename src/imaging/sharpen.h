// Sharpening and retouching filters on RGB pictures (3- or 4-byte pixels, R, G, B first),
// src into dst of the same size and bytes per pixel. A fourth byte is copied. Channels not
// selected in `channels` (bit 1 red, 2 green, 4 blue) are copied unchanged. Each returns
// false, writing nothing, for invalid or mismatched views or when working memory is short.
// src and dst may be the same view.
#pragma once

#include "imaging/image.h"

namespace vel::imaging {

// Sharpen more: each channel c becomes c + amount x (c - m), m the mean of the
// (2 radius + 1)-square around the pixel (edges extended); radius limited to 1..the
// picture's larger side, amount to 0..100 (NaN as 0).
bool sharpen_more(const ImageView& src, const ImageView& dst, int radius, double amount,
                  int channels);

// Unsharp mask: d = c - g, g the Gaussian blur of standard deviation `sigma` (limited to
// 0.1..200); where |d| reaches `threshold` levels (0..255) the channel becomes c + amount
// x d, elsewhere it is kept. Amount limited to 0..100, NaN as 0.
bool unsharp_mask(const ImageView& src, const ImageView& dst, int threshold, double amount,
                  double sigma, int channels);

// Dust and scratches: m the median of each channel over the (2 radius + 1)-square (radius
// limited to 1..the picture's larger side, edges extended); where the channel differs from
// m by more than `threshold` levels it moves toward m by `strength` (0..1, NaN as 0), so
// specks and thin scratches are replaced by their surroundings and smooth areas are kept.
bool dust_and_scratches(const ImageView& src, const ImageView& dst, int radius, int threshold,
                        double strength, int channels);

// The exact median of one 8-bit plane over the (2 radius + 1)-square around each pixel,
// edges extended (radius 0 copies), from `src` to `dst` of the same size. Sliding column
// histograms keep the cost per pixel independent of the radius.
bool median_plane(const ImageView& src, const ImageView& dst, int radius);

}  // namespace vel::imaging
