// The mask plane: one 16-bit value per page pixel, 65535 open and 0 protected, with the
// flags and display colours the host sets for it. It describes the page, so every
// subsystem may read it; the mask subsystem builds and changes it.
#pragma once

#include <cstdint>

#include "engine/plane.h"

namespace vel {

struct MaskPlane {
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

MaskPlane& mask_plane() noexcept;

// The mask values, or nullptr when the page has no mask plane.
inline uint16_t* mask_values() noexcept {
    return mask_plane().plane.data();
}

inline bool mask_enabled() noexcept {
    return mask_plane().enabled != 0;
}

// The mask values to honour in strength computations: the plane when the mask is
// enabled and exists, otherwise nullptr.
inline const uint16_t* active_mask() noexcept {
    const MaskPlane& m = mask_plane();
    return m.enabled ? m.plane.data() : nullptr;
}

}  // namespace vel
