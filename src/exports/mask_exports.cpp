// Mask flags and display options.
#include "engine/error_detail.h"
#include "mask/mask_state.h"
#include "velcore.h"

using namespace vel;

namespace {
// A display colour component as stored: the argument x 256.
int32_t times_256(int32_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 8);
}
}  // namespace

extern "C" {

void VEL_EnableMask(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Mask);
    mask::state().enabled = static_cast<uint8_t>(flag);
}
void VEL_DisplayMask(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Mask);
    mask::state().displayed = static_cast<uint8_t>(flag);
}
void VEL_SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                        int32_t full) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Mask);
    mask::MaskState& m = mask::state();
    m.display_red = times_256(r1);
    m.display_green = times_256(g1);
    m.display_blue = times_256(b1);
    m.display_red2 = times_256(r2);
    m.display_green2 = times_256(g2);
    m.display_blue2 = times_256(b2);
    m.display_strength = full;
}

}  // extern "C"
