// Colour-model conversions shared by the colour masks, the built-in filters and the filter
// script functions. All in double precision; RGB channels are 0..1 (a byte divided by 255)
// and byte results are trunc(value x 255), clamped where stated.
#pragma once

#include <cstdint>

namespace vel::imaging {

// HSV: hue in degrees 0 <= h < 360, saturation and value 0..1. A grey colour (max = min)
// has no hue: h becomes -1 and s is left as it was (the caller's value stays).
void rgb_to_hsv(double r, double g, double b, double& h, double& s, double& v) noexcept;
// Hue 360 counts as 0. Outputs 0..1.
void hsv_to_rgb(double h, double s, double v, double& r, double& g, double& b) noexcept;

// HSL: hue in degrees 0..360, saturation and lightness 0..1. A grey colour has h = 0 and
// s = 0.
void rgb_to_hsl(double r, double g, double b, double& h, double& s, double& l) noexcept;
// Bytes trunc(255 x channel); a hue outside 0..360 is brought back once.
void hsl_to_rgb(double h, double s, double l, uint8_t rgb[3]) noexcept;
// The same as doubles 0..1 before truncation.
void hsl_to_rgb(double h, double s, double l, double& r, double& g, double& b) noexcept;

// sRGB (D65) to CIE XYZ scaled so that white has Y = 100, and back. xyz_to_rgb gives
// channels that may fall outside 0..1; xyz_to_rgb8 truncates and clamps them to bytes.
void rgb_to_xyz(double r, double g, double b, double& x, double& y, double& z) noexcept;
// rgb_to_xyz of bytes (each divided by 255), the same values from a table of the
// linearised channels.
void rgb8_to_xyz(uint8_t r, uint8_t g, uint8_t b, double& x, double& y, double& z) noexcept;
void xyz_to_rgb(double x, double y, double z, double& r, double& g, double& b) noexcept;
void xyz_to_rgb8(double x, double y, double z, uint8_t rgb[3]) noexcept;
// The byte of one linear sRGB channel: trunc(255 x encoded value) clamped to 0..255, the
// transfer curve 1.055 c^(1/2.4) - 0.055 above 0.0031308 and 12.92 c below. encoded_byte
// finds it among 255 precomputed thresholds (no power function); the reference evaluates
// the formula. They agree on every double (the curve and its rounding only rise).
uint8_t encoded_byte(double linear) noexcept;
uint8_t encoded_byte_reference(double linear) noexcept;

// CIE L*a*b* against the D65 white (95.047, 100, 108.883). lab_to_xyz sets negative results
// to 0.
void xyz_to_lab(double x, double y, double z, double& l, double& a, double& b) noexcept;
void lab_to_xyz(double l, double a, double b, double& x, double& y, double& z) noexcept;
void lab_to_rgb8(double l, double a, double b, uint8_t rgb[3]) noexcept;

// CMY (0..1) to CMYK: k is the smallest of 1, c, m, y; c, m, y become (value - k) / (1 - k),
// or 0 when k = 1.
void cmy_to_cmyk(double& c, double& m, double& y, double& k) noexcept;
// One channel of CMYK to an RGB byte: trunc((1 - (k + (1 - k) x value)) x 255).
uint8_t cmyk_channel_to_byte(double value, double k) noexcept;

}  // namespace vel::imaging
