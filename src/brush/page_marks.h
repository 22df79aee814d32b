// The page data a dab reads and marks, under the names the dab kernels use: the mask
// plane (engine/mask_plane.h) and the dirty rectangle (engine/dirty_rect.h).
#pragma once

#include <cstdint>

#include "engine/dirty_rect.h"
#include "engine/mask_plane.h"

namespace vel::brush::mask {
inline MaskPlane& state() noexcept {
    return mask_plane();
}
inline const uint16_t* active_plane() noexcept {
    return active_mask();
}
}  // namespace vel::brush::mask

namespace vel::brush::history {
inline void widen_dirty(int32_t x0, int32_t y0, int32_t x1, int32_t y1) noexcept {
    vel::widen_dirty(x0, y0, x1, y1);
}
}  // namespace vel::brush::history
