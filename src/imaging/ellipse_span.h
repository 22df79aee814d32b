// The rows of a hard-edged filled ellipse: the pixels whose centre (x, y) satisfies
// ((x - cx) / rx)^2 + ((y - cy) / ry)^2 <= 1. Shared by every shape that fills such an
// ellipse, so that all of them take the same pixels.
#pragma once

#include <cstdint>

namespace vel::imaging {

// The half width d of the ellipse's chord on the row dy rows from the centre: the largest d
// with (d / rx)^2 + (dy / ry)^2 <= 1, decided in exact integer arithmetic, or -1 when the row
// misses the ellipse. Radii from 1 to the int32 range; dy of any int64 value.
int64_t ellipse_half_width(int64_t rx, int64_t ry, int64_t dy) noexcept;

}  // namespace vel::imaging
