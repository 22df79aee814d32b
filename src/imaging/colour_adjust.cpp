/*
 * Shifts the hue and moves the saturation and the lightness or value of packed RGBA32 pixels in
 * place. Each pixel's first three bytes go through the HSL or HSV conversions of color_models.h
 * and come back as bytes; the fourth byte is stepped over. A null pointer makes either loop do
 * nothing.
 */
#include "imaging/colour_adjust.h"

#include <algorithm>
#include <cmath>

#include "imaging/color_models.h"

namespace vel::imaging {
namespace {

uint8_t to_byte(double channel) {
    return static_cast<uint8_t>(std::clamp(std::trunc(channel * 255.0), 0.0, 255.0));
}

// The hue plus the shift, brought back into range once (a shift within a full turn needs
// no more).
double shifted_hue(double h, int32_t shift) {
    // The remainder keeps the sign of the shift: -370 gives -10, so h = 5 becomes -5 and then 355.
    h += shift % 360;
    if (h > 360) h -= 360;
    else if (h < 0) h += 360;
    return h;
}

}  // namespace

void hsl_adjust_rgba32(uint8_t* px, size_t count, int32_t hue_shift, int32_t saturation_percent,
                       int32_t lightness_percent) noexcept {
    const double ds = saturation_percent * 0.01, dl = lightness_percent * 0.01;
    for (size_t i = 0; px && i < count; ++i, px += 4) {
        double h = 0, s = 0, l = 0;
        rgb_to_hsl(px[0] / 255.0, px[1] / 255.0, px[2] / 255.0, h, s, l);
        h = shifted_hue(h, hue_shift);
        s = std::clamp(s + ds, 0.0, 1.0);
        l = std::clamp(l + dl, 0.0, 1.0);
        // The byte overload writes only px[0..2], truncating each channel, so alpha stays.
        hsl_to_rgb(h, s, l, px);
    }
}

void hsv_adjust_rgba32(uint8_t* px, size_t count, int32_t hue_shift, int32_t saturation_percent,
                       int32_t value_percent) noexcept {
    const double ds = saturation_percent * 0.01, dv = value_percent * 0.01;
    for (size_t i = 0; px && i < count; ++i, px += 4) {
        double h = 0, s = 0, v = 0;
        rgb_to_hsv(px[0] / 255.0, px[1] / 255.0, px[2] / 255.0, h, s, v);
        // rgb_to_hsv gives -1 for grey and leaves `s` unset, so both are fixed here; shifting -1
        // would give grey a real hue.
        if (h < 0) {
            h = 0;
            s = 0;
        } else {
            h = shifted_hue(h, hue_shift);
            s = std::clamp(s + ds, 0.0, 1.0);
        }
        v = std::clamp(v + dv, 0.0, 1.0);
        double r = 0, g = 0, b = 0;
        hsv_to_rgb(h, s, v, r, g, b);
        px[0] = to_byte(r);
        px[1] = to_byte(g);
        px[2] = to_byte(b);
    }
}

}  // namespace vel::imaging
