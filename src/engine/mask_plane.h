// The mask plane: one 16-bit value per page pixel, 65535 open and 0 protected, with the
// flags and display colours the host sets for it. It describes the page, so every
// subsystem may read it; the mask subsystem builds and changes it.
//
// The values are made resident only when the mask is first written: until then every
// value reads as open, the value a new page's mask holds, and a page whose mask is never
// used keeps no mask memory. Readers go through the functions below, writers through
// writable_mask().
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/plane.h"

namespace vel {

constexpr uint16_t kMaskOpen = 65535;

struct MaskPlane {
    Plane<uint16_t> plane;     // page width x page height values once written, else empty
    size_t values = 0;         // page width x page height while the page has a mask, else 0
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

// True while the page has a mask, resident or still every value open.
bool mask_exists() noexcept;

// True while the mask's values are resident (written at least once).
inline bool mask_resident() noexcept {
    return static_cast<bool>(mask_plane().plane);
}

// Page row y (0 <= y < page height) of the mask: the resident row, or a row of open
// values while the mask is not resident. Only while mask_exists().
const uint16_t* mask_row(int y) noexcept;

// The mask values for writing, made resident (every value open) on first use; nullptr
// when the page has no mask or the memory cannot be had.
uint16_t* writable_mask() noexcept;

inline bool mask_enabled() noexcept {
    return mask_plane().enabled != 0;
}

// True when the mask is enabled and the page has one.
inline bool mask_in_force() noexcept {
    return mask_enabled() && mask_exists();
}

// The mask values to honour in strength computations: the resident values when the mask
// is enabled, otherwise nullptr. nullptr stands for "every value open", so a mask that was
// never written gives exactly what a resident plane of 65535 gives (every reader treats
// 65535 as full strength).
inline const uint16_t* active_mask() noexcept {
    const MaskPlane& m = mask_plane();
    return m.enabled ? m.plane.data() : nullptr;
}

}  // namespace vel
