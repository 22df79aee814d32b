// Point and tone operations on RGB pictures (3- or 4-byte pixels, R, G, B first), in place.
// A fourth byte (alpha) is never changed. Each returns false for an invalid view or one
// with fewer than three bytes per pixel, and then leaves the picture as it was.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Negative: every channel c becomes 255 - c, except the channels set in `keep` (bit 1 red,
// 2 green, 4 blue), which are left as they are; keep 0 inverts all three.
bool invert_colours(const ImageView& image, int keep);

// Posterize: each channel is rounded to the nearest of `levels` evenly spaced values
// (0, 255 / (levels - 1), ..., 255) without dithering. Levels outside 2..255 give the
// usual four.
constexpr int kPosterizeDefaultLevels = 4;
bool posterize(const ImageView& image, int levels);

// Solarize: every channel above `threshold` is inverted (c becomes 255 - c), the others
// are kept, so the bright tones fold back toward black. Thresholds outside 1..254 give the
// mid-level 127.
bool solarize(const ImageView& image, int threshold);

// Histogram stretch: each selected channel (bit 1 red, 2 green, 4 blue; other bits ignored)
// is mapped linearly so that its own darkest `low` and brightest `high` tenths of a percent
// of the pixels reach 0 and 255 (both limited to 0..499, NaN as 0). A channel with a
// single level is left as it is.
bool histogram_stretch(const ImageView& image, double low, double high, int channels);

// Halftone: the picture becomes a screen of round ink dots on white paper, one dot per
// `cell` x `cell` square (limited to 1..256 and the picture's larger side), its area the
// square's mean ink coverage, edges anti-aliased. Mode 0 screens each of R, G, B on its own
// (coloured dots); any other mode screens the grey and prints black dots.
bool halftone(const ImageView& image, int cell, int mode);

// Coloured noise, seeded: mode 0 adds to each channel of each pixel its own uniform random
// value in -amount..amount; any other mode fills the picture with `colour` (0x00BBGGRR)
// carrying that noise. Amount is limited to 0..255.
bool colour_noise(const ImageView& image, uint32_t colour, int amount, int mode, uint64_t seed);

// Bevel: a band `width` pixels wide (limited to the picture's half side) along the
// picture's border is shaded as a raised frame lit from one corner (light 0 top-left,
// 1 top-right, 2 bottom-right, 3 bottom-left; other values use their low two bits).
// Profile 1 is a flat slope, 2 a rounded one, 3 (and any other value) a smooth S-curve
// rising at both ends. Lit sides move toward level `light_level` by `highlight` / 255, the
// sides in shadow toward `shadow_level` by `shadow` / 255 (all four limited to 0..255,
// NaN as 0); `softness` (percent, 0..500) widens the falloff of the shading across the
// band (0: uniform across the band).
bool bevel_edge(const ImageView& image, int width, int profile, int light, double highlight,
                double shadow, double light_level, double shadow_level, double softness);

}  // namespace vel::imaging
