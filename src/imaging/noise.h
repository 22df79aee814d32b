// Additive noise on plain image operands of 3- or 4-byte pixels (R, G, B first), in place.
//
// Every kind adds to each selected channel a random value of mean 0 and variance
// `strength` (in squared levels, so the deviation is sqrt(strength); limited to 0..1e6,
// NaN counts as 0), rounded and clamped to 0..255. The kinds differ in the shape of the
// distribution; the one-sided ones are shifted by their mean so that the picture's
// brightness stays.
//
//   channels    bits 1 R, 2 G, 4 B, 8 A (imaging/channels.h); 7 leaves alpha as it is
//   seed        the random sequence (imaging/rng.h): the same seed gives the same picture
//   monochrome  nonzero: one value per pixel, added to every selected channel (grey
//               grain); zero: a value per channel (coloured grain)
//
// Strength 0 leaves the picture as it is. Each refuses an invalid view or another pixel
// size (false, nothing written).
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Normally distributed noise.
bool add_gaussian_noise(const ImageView& image, double strength, int channels, uint32_t seed,
                        int monochrome = 0);
// Noise spread evenly over -sqrt(3 strength) .. sqrt(3 strength).
bool add_uniform_noise(const ImageView& image, double strength, int channels, uint32_t seed,
                       int monochrome = 0);
// Negative exponential noise (a bright speckle: many small drops, a few large rises).
bool add_negative_exponential_noise(const ImageView& image, double strength, int channels,
                                    uint32_t seed, int monochrome = 0);
// Rayleigh distributed noise (skewed toward rises).
bool add_rayleigh_noise(const ImageView& image, double strength, int channels, uint32_t seed,
                        int monochrome = 0);

}  // namespace vel::imaging
