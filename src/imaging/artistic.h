// Painting and texture effects on RGB pictures (3- or 4-byte pixels, R, G, B first), src
// into dst of the same size and bytes per pixel (dst may be src). A fourth byte is copied.
// Each returns false, writing nothing, for invalid or mismatched views or when working
// memory is short. Random effects take a seed: the same seed gives the same picture.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Oil paint flag bits.
constexpr int kOilBrightest = 1;  // intensity is the brightest channel, not the luminance
constexpr int kOilWide = 2;       // the winning level's two neighbours join its average

// Oil paint: for each pixel the intensities of the (2 radius + 1)-square around it (radius
// limited to 1..50) are sorted into `levels` bins (limited to 1..256); the pixel becomes
// the mean colour of the pixels in the most frequent bin, so areas flatten into strokes
// and edges stay sharp.
bool oil_paint(const ImageView& src, const ImageView& dst, int radius, int levels, int flags);

// Watercolour tint flag bits.
constexpr int kWatercolourGrain = 1;       // paper grain in the washes
constexpr int kWatercolourDarkEdges = 2;   // pigment pools twice as dark at the edges

// Watercolour tint: the picture is softened (a median of radius 2), its colours lifted
// toward the paper and its edges darkened as pigment pools there; `strength` (0..1, NaN as
// 0) mixes the wash with the original (0 copies).
bool watercolour_tint(const ImageView& src, const ImageView& dst, double strength, int flags);

// Stipple: white paper covered with dots placed at random, more where the picture is dark;
// `density` percent (0..100) scales how many. Dots are `dot` pixels across (0 and 1: single
// pixels, at most 16) and black for `colour` 0, in the picture's colour otherwise.
bool stipple(const ImageView& src, const ImageView& dst, int density, int colour, int dot,
             uint64_t seed);

// Crackle: a network of fine cracks over the picture, as on old varnish: random cells of
// about `size` pixels (limited to 4..512) whose borders, `width` pixels wide (limited to
// 1..16, 0 as 1), are darkened (mode 0) or lightened (any other mode); each cell's surface
// is tilted a little in tone.
bool crackle(const ImageView& src, const ImageView& dst, int mode, int size, int width,
             uint64_t seed);

// Gauzy: a soft, glowing veil: a Gaussian blur of deviation 1 + 20 x `softness` pixels is
// brightened by `glow` toward white and laid over the picture with `mix` (softness, glow and
// mix 0..1, NaN as 0) by screen (mode 0) or lighten (any other mode).
bool gauzy(const ImageView& src, const ImageView& dst, double softness, double glow,
           double mix, int mode);

// Fingerprint: a grey plane `src` becomes ridges like a fingertip's, in `dst` (both bpp 1,
// same size): the plane, smoothed by a box of `smoothing` pixels (0..50), is cut into
// `ridges` contour bands over its range (1..255, NaN as 1); the bands are soft (mode 0) or
// hard black and white (any other mode).
bool fingerprint(const ImageView& src, const ImageView& dst, double ridges, int smoothing,
                 int mode);

}  // namespace vel::imaging
