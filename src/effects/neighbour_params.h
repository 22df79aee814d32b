// The parameters the neighbourhood recipes derive from a call's sliders, named so the
// recipes and their checks use the same mapping.
#pragma once

#include "effects/effect_call.h"

namespace vel::effects {

// "Gaussian Blur", "Radiant", "Contrast Mask": standard deviation f1 x 0.4 + 0.6 (0.6 at
// s1 = 0, 40.6 at s1 = 1000).
inline double gaussian_radius(const EffectCall& c) noexcept { return c.fv(1) * 0.4 + 0.6; }
// "Motion Blur": direction f1 x 3.6 - 180 degrees (-180 at s1 = 0, 0 at s1 = 500), streak
// length f2 x 0.2 pixels, trunc(f3) samples.
inline double motion_angle(const EffectCall& c) noexcept { return c.fv(1) * 3.6 - 180; }
inline double motion_length(const EffectCall& c) noexcept { return c.fv(2) * 0.2; }
// The window radius of the mean and rank filters: trunc(f1 x 0.2).
inline int window_radius(const EffectCall& c) noexcept { return trunc(c.fv(1) * 0.2); }
// "Mosaic": cell size max(1, trunc(f1 x 0.5)).
inline int mosaic_cell(const EffectCall& c) noexcept {
    const int v = trunc(c.fv(1) * 0.5);
    return v > 1 ? v : 1;
}

}  // namespace vel::effects
