// Filled rectangles and ellipses on plain image operands: every byte of each covered pixel
// is set to one value (for 1-byte planes: the plane value). Shapes are clipped to the
// picture; an invalid view returns false.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// The pixels left <= x < right, top <= y < bottom.
bool fill_rect(const ImageView& image, int64_t left, int64_t top, int64_t right, int64_t bottom,
               uint8_t value);

// The pixels whose centre (x, y) satisfies ((x - cx) / rx)^2 + ((y - cy) / ry)^2 <= 1;
// radii below 1 count as 1.
bool fill_ellipse(const ImageView& image, int64_t cx, int64_t cy, int64_t rx, int64_t ry,
                  uint8_t value);

}  // namespace vel::imaging
