// Displacement warps on plain image operands, by inverse mapping: every destination pixel
// looks up where it comes from in the source and takes the bilinear mix of the four
// source pixels around that point, all bytes of a pixel alike (use premultiplied colour
// for pictures with alpha). Source and destination have the same size and bytes per pixel
// and must not overlap; invalid or overlapping views return false and write nothing.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Pushes the picture from point (x1, y1) toward (x2, y2): the content at (x1, y1) arrives
// at (x2, y2), and the push fades out smoothly to nothing at distance R = max(4, 2 |p2 -
// p1|) from (x2, y2) (weight (1 - t^2)^2, t the distance over R; the mapping never folds
// over itself). Pixels farther away are copied. Source positions outside the picture take
// its nearest edge pixel. Equal points copy the picture.
bool push_warp(const ImageView& src, const ImageView& dst, double x1, double y1, double x2,
               double y2);

// Bump-map displacement. `map` is a grey picture (bpp 1, any size, stretched over the
// picture by nearest sample). At destination pixel (x, y) with map value G around the
// corresponding map position, the source position is
//   (x + amount x (G(right) - G(left)) / 255, y + amount x (G(below) - G(above)) / 255),
// so `amount` is the largest shift in pixels, reached across a black-to-white step (map
// edges extended). Source positions outside the picture take `background` (bytes from the
// low byte up: byte 0, 1, 2, 3 of the pixel). `bilinear` false samples the nearest pixel.
bool bump_displacement(const ImageView& src, const ImageView& dst, const ImageView& map,
                       double amount, uint32_t background, bool bilinear);

}  // namespace vel::imaging
