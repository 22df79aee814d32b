// The blend buffer: the brush-sized picture of the colour the brush carries, loaded from
// the canvas around a stroke point (colour pick-up) and updated by remixing dabs.
#pragma once

#include <cstdint>

#include "engine/plane.h"

namespace vel::brush {

// Loads the S x S buffer around (x, y) from a page-sized RGBA64 plane, mixing in share c
// (0..256) of the paint colour. With `flag`, a clipped pick-up makes the uncovered part
// opaque without touching its colour.
void copy_blend_buffer(int32_t x, int32_t y, const uint16_t* plane, int32_t c, int32_t flag);
void copy_blend_buffer_surface(int32_t x, int32_t y, int32_t c, int32_t flag);
void copy_blend_buffer_layer(int32_t layer, int32_t x, int32_t y, int32_t c);
// From the undo history's under layer, when it is page-sized.
void copy_blend_buffer_under_layer(int32_t x, int32_t y, int32_t c, const Plane<uint16_t>& under);
void copy_blend_buffer_trace(int32_t x, int32_t y, int32_t c);
// Loads the mask-making cells (one 16-bit value per brush position) from the mask plane.
void copy_blend_buffer_mask(int32_t x, int32_t y, int32_t c);

void clear_blend_buffer();
// Recolours the S x S part: 289 grey, 290 invert, 291 zero below, 292 raise above.
void filter_blend_buffer(int32_t kind, int32_t percent);

}  // namespace vel::brush
