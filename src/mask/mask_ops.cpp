#include "mask/mask_ops.h"

#include <algorithm>

#include "engine/mask_plane.h"
#include "engine/page.h"

namespace vel::mask {
namespace {
// A display colour component as stored: the argument x 256.
int32_t times_256(int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 8);
}
}  // namespace

bool allocate_plane(int width, int height) noexcept {
    MaskPlane& s = mask_plane();
    s.plane.reset();
    s.stride_bytes = 2 * width;
    s.enabled = 1;
    s.values = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    // Every value reads as open until the mask is first written. A page wider than the
    // open row that stands for unwritten rows gets its values at once.
    if (width > kMaxPageSide && !writable_mask()) {
        s.values = 0;
        return false;
    }
    return s.values != 0;
}

void reset() noexcept {
    mask_plane() = MaskPlane{};
}

void release_plane() noexcept {
    mask_plane().plane.reset();
    mask_plane().values = 0;
}

void set_enabled(int32_t flag) noexcept {
    mask_plane().enabled = static_cast<uint8_t>(flag);
}

void set_displayed(int32_t flag) noexcept {
    mask_plane().displayed = static_cast<uint8_t>(flag);
}

void set_display_options(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                         int32_t full) noexcept {
    MaskPlane& m = mask_plane();
    m.display_red = times_256(r1);
    m.display_green = times_256(g1);
    m.display_blue = times_256(b1);
    m.display_red2 = times_256(r2);
    m.display_green2 = times_256(g2);
    m.display_blue2 = times_256(b2);
    m.display_strength = full;
}

}  // namespace vel::mask
