// The texture plane: one strength byte per page pixel, built from a "Texturize3" layer.
#pragma once

#include <cstdint>

namespace vel::brush {

// The plane, or nullptr when there is none.
uint8_t* texture_plane();

// Builds the plane from layer n (allocating it when missing): per pixel
// t = (R + G + B) / 768, at most 250 and at least 4. Returns the plane, or nullptr when
// the layer is missing or the plane cannot be allocated.
uint8_t* create_texture(int layer_number);
void delete_texture();

}  // namespace vel::brush
