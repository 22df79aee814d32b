// Sharpening and saturation on plain image operands (3- or 4-byte pixels, R, G, B first).
// Alpha (the fourth byte) is never changed.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Channel selection bits for `channels`: 1 red, 2 green, 4 blue (7: all three). Channels
// not selected are copied unchanged.
constexpr int kChannelRed = 1, kChannelGreen = 2, kChannelBlue = 4;

// Sharpens src into dst (same size and bytes per pixel, distinct memory): each selected
// channel c becomes c + level / 8 x (c - m), m the mean of its four neighbours (edge pixels
// extended), rounded to the nearest level and clamped to 0..255. Level 0 copies; level 8
// adds the whole difference. Levels below 0 count as 0, above 100 as 100.
bool sharpen(const ImageView& src, const ImageView& dst, int level, int channels);

// Scales the saturation of every pixel in place about its grey g = (77 R + 150 G + 29 B +
// 128) >> 8: each of R, G, B becomes g + factor x (c - g), rounded and clamped. Factor 1
// leaves the picture as it is, 0 makes it grey, 2 doubles the colourfulness; factors below
// 0 count as 0 and NaN as 1.
bool scale_saturation(const ImageView& image, double factor);

}  // namespace vel::imaging
