// Memory for layer pixels, shared by creating a layer and rebuilding one at a new size.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/plane.h"

namespace vel::document {

// Allocates `values` 16-bit values into `plane` (all zero with `zeroed`, else uninitialised);
// when the memory is not there, asks the undo history to give back at least that much and
// tries once more. False (the plane empty) when both attempts fail.
bool allocate_layer_pixels(Plane<uint16_t>& plane, size_t values, bool zeroed = false) noexcept;

}  // namespace vel::document
