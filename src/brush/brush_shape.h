// The brush shape: an S x S coverage profile in the shape plane (row stride B), either
// round (radius, softness, invert) or made from a picture, scaled by the shape strength.
#pragma once

#include <cstdint>

namespace vel::brush {

// Clears the plane and builds the shape for the current size: a picture shape when the
// file name has more than one character and gives a picture, otherwise the round shape.
// With `try_script` the file is first tried as an effect script file.
void set_brush_shape(const char* file, int32_t rotation, bool try_script);

// The round shape of side `size` into `shape` (row stride `stride`).
void build_round_shape(uint16_t* shape, int32_t stride, int32_t size, float strength,
                       uint8_t softness, bool invert);

}  // namespace vel::brush
