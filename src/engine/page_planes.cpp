// The page-sized planes that describe the page besides its layers.
#include "engine/mask_plane.h"
#include "engine/texture_plane.h"

namespace vel {
namespace {
constinit MaskPlane g_mask;
constinit Plane<uint8_t> g_texture;
}  // namespace

MaskPlane& mask_plane() noexcept {
    return g_mask;
}
Plane<uint8_t>& texture_storage() noexcept {
    return g_texture;
}

}  // namespace vel
