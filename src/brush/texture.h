// Building the texture plane (engine/texture_plane.h) from a "Texturize3" layer.
#pragma once

#include <cstdint>

#include "engine/texture_plane.h"

namespace vel::brush {

// Builds the plane from layer n (allocating it when missing): per pixel
// t = (R + G + B) / 768, at most 250 and at least 4. Returns the plane, or nullptr when
// the layer is missing or the plane cannot be allocated.
uint8_t* create_texture(int layer_number) noexcept;

}  // namespace vel::brush
