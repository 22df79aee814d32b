// Free rotation by any angle.
//
// Angles are radians, positive counter-clockwise as seen on screen (rows run downwards).
// The picture turns about its centre; the destination's centre receives the source centre.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Sampling used by a rotation.
enum class RotateQuality : int32_t {
    Nearest = 0,
    Bilinear = 1,
    Bicubic = 2,
};

// The size of the smallest box holding a width x height picture turned by `radians`:
// ceil(|w cos| + |h sin|) by ceil(|w sin| + |h cos|), computed with a small tolerance so
// that exact quarter turns give exact sizes. False for non-positive sizes or a result
// above `max_side`.
bool rotated_size(int width, int height, double radians, int* out_width, int* out_height,
                  int max_side = kDefaultMaxSide);

// Rotates src by `radians` into dst (same bytes per pixel; any size: for the whole picture
// use rotated_size), scaled by `scale` (1 = unscaled, must be positive). Destination pixels
// that come from outside src get `background` (0xAABBGGRR read as bytes from the low byte
// up: bytes 0..3 of each pixel; 8-byte pixels repeat the four bytes). Channels are sampled
// independently. src and dst must not overlap.
bool rotate_image(const ImageView& src, const ImageView& dst, double radians, RotateQuality quality,
                  uint32_t background = 0, double scale = 1.0);

}  // namespace vel::imaging
