// Parameter mappings of the layer adjustments (recipes_adjust.cpp) that are more than a
// scale: kept here so that they can be checked on their own.
#pragma once

#include "effects/effect_call.h"
#include "imaging/colour_tone.h"

namespace vel::effects {

// "Hyper Saturation": 50 gives factor 1, 100 gives 10, 0 gives -10 (rising by 0.18 per
// unit above 50, by 0.22 below).
inline double hyper_saturation_factor(float f) noexcept {
    return f > 50 ? (f - 50) * 0.02 * 9 + 1 : f * 0.02 * 11 - 10;
}

// "Adjust Color Balance": the shift of the tonal range switched on by option k (3
// shadows, 4 midtones, 5 highlights): sliders 1 to 3 less 50 when the option's low byte is
// 1, otherwise no shift.
inline imaging::ToneShift colour_balance_shift(const EffectCall& c, int k) noexcept {
    if (c.low(k) != 1) return {};
    return {trunc(c.fv(1) - 50), trunc(c.fv(2) - 50), trunc(c.fv(3) - 50)};
}

}  // namespace vel::effects
