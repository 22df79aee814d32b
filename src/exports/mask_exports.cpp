// Mask flags and display options.
#include "engine/error_detail.h"
#include "mask/mask_ops.h"
#include "velcore.h"

using namespace vel;

extern "C" {

void VEL_EnableMask(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Mask);
    mask::set_enabled(flag);
}
void VEL_DisplayMask(int32_t flag) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Mask);
    mask::set_displayed(flag);
}
void VEL_SetMaskOptions(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                        int32_t full) {
    const vel::frame::DetailScope detail_scope(vel::frame::Family::Mask);
    mask::set_display_options(r1, g1, b1, r2, g2, b2, full);
}

}  // extern "C"
