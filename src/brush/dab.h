// Dab rendering: one imprint of the brush at a stroke point, into the paint layer (when
// it exists) or the current layer, and the mask-making dab that paints into the mask.
#pragma once

#include <cstdint>

namespace vel::brush {

// Paints one dab centred at (x, y) with colour r, g, b (16-bit values, high byte used).
// While mask maker is on, hands over to draw_dab_mask.
void draw_dab(int32_t x, int32_t y, int32_t r, int32_t g, int32_t b);

// Paints one dab of a single 16-bit value into the mask plane.
void draw_dab_mask(int32_t x, int32_t y);

// Which loop a dab runs follows the kernel level (platform/cpu.h): the general loop at the
// reference level, the plain and carried kernels with their baseline rows at the baseline
// level, and with their AVX2 rows at the AVX2 level.

}  // namespace vel::brush
