// The three ways a processed page-sized 8-bit buffer goes back into the current layer.
// Every effect ends in one of them.
#pragma once

#include <cstdint>

namespace vel::process {

// Replace: the RGBA32 page buffer loaded into the current layer through the mask and the
// texture (each byte v becomes v x 256). With the layer's alpha lock only the colour is
// written. Nothing without a page-sized current layer.
// True when the load ran.
bool write_back_replace(const uint8_t* rgba32) noexcept;

// Replace colour: R, G, B of an RGB24 page buffer loaded into the current layer through the
// mask and the texture; the layer's alpha stays.
void write_back_replace_colour(const uint8_t* rgb24) noexcept;

// Merge: when `weight` is set the buffer's alpha is first multiplied by the mask and
// texture weight (in place); then the buffer, widened to 16 bits, is merged into the current
// layer with blend mode `mode`, opacity `opacity` (as a layer's, 255 for full) and the layer's alpha lock. False
// when nothing was merged (no page-sized current layer, no buffer).
bool write_back_merge(uint8_t* rgba32, int32_t mode, int32_t opacity, bool weight) noexcept;

}  // namespace vel::process
