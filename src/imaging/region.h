// Region finding and shape filling on plain image operands: colour replacement within a
// tolerance, the flood fill from a seed, the colour-match flag plane, filled rectangles and
// filled ellipses. The selection tools build on these.
//
// Colour tolerance. Two colours are similar when the squared Euclidean distance of their
// 8-bit R, G, B bytes,
//     d = (R1 - R2)^2 + (G1 - G2)^2 + (B1 - B2)^2     (0 .. 195075 = 3 x 255^2),
// is at most the tolerance t. The squared distance is chosen because the host's tolerance
// arrives scaled to exactly this range (a percentage of 195075), so 0 accepts only the same
// colour and the full scale accepts every colour, and because it treats the three channels
// alike and grows smoothly in every direction (a sum or maximum of channel differences
// would make the similar colours a diamond or a cube rather than a ball). Alpha never takes
// part. A negative tolerance counts as 0: the seed's own colour is always similar to itself.
//
// Connectivity. The flood fill and the colour-match plane join pixels through their four
// edge neighbours (left, right, up, down), never diagonally, so a region cannot leak through
// a one-pixel diagonal line. Both work scanline by scanline with an explicit stack of spans
// and a byte plane of taken pixels: memory proportional to the picture, no recursion, every
// pixel of the region taken once.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

constexpr int32_t kMaxColourDistance = 3 * 255 * 255;

// The squared RGB distance of two pixels (at least 3 bytes each).
inline int32_t colour_distance(const uint8_t* a, const uint8_t* b) {
    const int32_t dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return dr * dr + dg * dg + db * db;
}

// Every pixel of a 3- or 4-byte picture whose R, G, B lie within `tolerance` of `old_colour`
// (0x00BBGGRR) takes the R, G, B of `new_colour` (0xAABBGGRR); with `with_alpha` on a
// 4-byte picture its alpha byte also takes the colour's top byte.
bool replace_colour(const ImageView& image, uint32_t old_colour, uint32_t new_colour,
                    int32_t tolerance, bool with_alpha = false);

// The region of pixels connected to the seed (x, y) whose colour lies within `tolerance` of
// the seed pixel's colour takes the R, G, B of `colour` (0x00BBGGRR); alpha stays. A 3- or
// 4-byte picture. False, changing nothing, for an invalid picture or a seed outside it;
// false when working memory cannot be had (the picture may then be partly filled).
bool flood_fill(const ImageView& image, int x, int y, uint32_t colour, int32_t tolerance);

// The colour-match plane: `flags` (1 byte per pixel, the picture's size) becomes 1 on the
// region a flood fill from (x, y) with `tolerance` would fill and 0 everywhere else. A 1-, 3-
// or 4-byte picture (a 1-byte picture compares grey values: d = 3 x difference^2). False,
// writing nothing, for invalid operands or a seed outside; false when working memory
// cannot be had.
bool colour_match_mask(const ImageView& image, const ImageView& flags, int x, int y,
                       int32_t tolerance);

// The pixels left <= x <= right, top <= y <= bottom (edges included, clipped to the picture)
// take the R, G, B of `colour` (0x00BBGGRR). A rectangle wholly outside changes nothing and
// succeeds. A 3- or 4-byte picture.
bool paint_rect_rgb(const ImageView& image, int left, int top, int right, int bottom,
               uint32_t colour);

// The filled ellipse of centre (cx, cy) and radii rx, ry (each at least 1): the pixels with
// ((x - cx) / rx)^2 + ((y - cy) / ry)^2 <= 1, clipped to the picture, take the R, G, B of
// `colour`. A 3- or 4-byte picture. False for radii below 1.
bool paint_ellipse_rgb(const ImageView& image, int cx, int cy, int rx, int ry, uint32_t colour);

// Sets the alpha byte of every pixel of a 4-byte picture whose R, G, B equal `colour`
// (0x00BBGGRR) exactly to `alpha`.
bool set_alpha_of_colour(const ImageView& image, uint32_t colour, uint8_t alpha);

}  // namespace vel::imaging
