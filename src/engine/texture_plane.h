// The texture plane: one strength byte per page pixel, built by the brush subsystem from
// a "Texturize3" layer. Fills, transfers and merges read it; it has the page's size.
#pragma once

#include <cstdint>

#include "engine/plane.h"

namespace vel {

// The storage the builder fills.
Plane<uint8_t>& texture_storage() noexcept;

// The plane, or nullptr when there is none.
inline uint8_t* texture_plane() noexcept {
    return texture_storage().data();
}

inline void release_texture() noexcept {
    texture_storage().reset();
}

}  // namespace vel
