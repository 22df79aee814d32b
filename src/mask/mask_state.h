// The mask plane under the names the dab kernels use; it lives in engine/mask_plane.h.
#pragma once

#include "engine/mask_plane.h"

namespace vel::mask {

using MaskState = MaskPlane;

inline MaskState& state() noexcept {
    return mask_plane();
}
inline const uint16_t* active_plane() noexcept {
    return active_mask();
}

}  // namespace vel::mask
