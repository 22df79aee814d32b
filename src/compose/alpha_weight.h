// Weighting the alpha of host RGBA32 buffers by the mask and texture strength of the page
// pixels they cover, before they are merged into a layer.
#pragma once

#include <cstdint>

namespace vel::compose {

// The buffer (packed rows of width x 4 bytes) lies over the page from (0, 0); the part
// inside the page has each alpha byte A replaced by trunc(weight / 65535 x A). Nothing
// happens for a null buffer or when neither the mask is enabled nor a texture exists.
void weight_rgba32_by_mask_and_texture(uint8_t* pixels, int width, int height);

// The same for a buffer covering the page rectangle at (x, y), clipped to the page.
// Returns 0 when there is neither an enabled mask nor a texture (nothing to do), 1 when
// the buffer was weighted.
int weight_rgba32_rect_by_mask_and_texture(uint8_t* pixels, int x, int y, int width, int height);

}  // namespace vel::compose
