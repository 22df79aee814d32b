// The mask plane: one 16-bit value per page pixel, 65535 open and 0 protected.
#pragma once

#include <cstdint>

#include "engine/plane.h"

namespace vel::mask {

struct MaskState {
    Plane<uint16_t> plane;     // page width x page height values, row of page width
    int32_t stride_bytes = 0;  // 2 x page width
    uint8_t enabled = 0;       // 1 from page creation on
    uint8_t displayed = 0;     // the view tints masked pixels
    // Display colours and strength flag, set by the host's mask options: colour 1 tints
    // the odd squares of the 32-pixel checker, colour 2 the even ones (each value x 256).
    int32_t display_red = 0, display_green = 0, display_blue = 0;
    int32_t display_red2 = 0, display_green2 = 0, display_blue2 = 0;
    int32_t display_strength = 0;
};

MaskState& state();

// The mask values to honour in strength computations: the plane when the mask is
// enabled and exists, otherwise nullptr.
inline const uint16_t* active_plane();

// Page life cycle.
bool allocate_plane(int width, int height);  // filled with 65535, enabled := 1
void release_plane();

}  // namespace vel::mask

namespace vel::mask {
inline const uint16_t* active_plane() {
    const MaskState& s = state();
    return s.enabled ? s.plane.data() : nullptr;
}
}  // namespace vel::mask
