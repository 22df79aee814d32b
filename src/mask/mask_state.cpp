/*
 * Keeps one file-local mask plane: allocate_plane sizes it to width x height, sets every value
 * open (65535) and enables it; release_plane frees it.
 */
#include "mask/mask_state.h"

#include <algorithm>

namespace vel::mask {
namespace {
constinit MaskState g_mask;
}

MaskState& state() { return g_mask; }

bool allocate_plane(int width, int height) {
    MaskState& s = g_mask;
    // Two bytes per 16-bit value, so a width of 3 gives a stride of 6.
    s.stride_bytes = 2 * width;
    s.enabled = 1;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // If allocation fails, stride and enabled are already set but no values are filled.
    if (!s.plane.allocate(count)) return false;
    std::fill_n(s.plane.data(), count, uint16_t{65535});
    return true;
}

void release_plane() { g_mask.plane.reset(); }

}  // namespace vel::mask
