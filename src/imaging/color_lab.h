// CIE L*a*b* colours to sRGB. Lab values are relative to the D50 white (the white of
// print work and of colour-managed files); the conversion adapts them to sRGB's D65 white
// with the Bradford transform, folded into one XYZ-to-linear-sRGB matrix.
#pragma once

#include <cstdint>

namespace vel::imaging {

// sRGB of the Lab colour (L* 0..100, a* and b* about -128..127), each channel encoded with
// the sRGB transfer curve and clamped to 0..1.
void lab_d50_to_srgb(double L, double a, double b, double rgb[3]);

// The same, rounded to 8 bits per channel.
void lab_d50_to_srgb8(double L, double a, double b, uint8_t rgb[3]);

}  // namespace vel::imaging
