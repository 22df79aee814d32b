// Colour toning on plain image operands of 3- or 4-byte pixels (R, G, B first), in place:
// tint, duotone and colour balance. Alpha is never changed. Each refuses an invalid view or
// another pixel size (false, nothing written).
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Tint: the chroma of every pixel turned by `degrees` about the grey axis in YIQ (luma Y
// kept, the I and Q components rotated), rounded and clamped. 0 (or any whole turn) leaves
// the picture as it is; grey stays grey.
bool adjust_tint(const ImageView& image, int32_t degrees);

// Duotone: the picture in shades of one colour (0x00BBGGRR) by its luma g. mode 0: black
// through the colour (at g = 128) to white; any other mode: black to the colour (at g = 255).
bool duotone(const ImageView& image, uint32_t colour, int mode);

// The shift of one tonal range, in levels added to R, G and B at full weight (-255..255).
struct ToneShift {
    int32_t red = 0, green = 0, blue = 0;
};

// Colour balance: each pixel's R, G, B are moved by the shadows, midtones and highlights
// shifts weighted by its luma t = Y / 255 (shadows (1 - t)^2, midtones 4 t (1 - t),
// highlights t^2), then by `lightness` levels (-255..255) on all three. With
// preserve_luminosity nonzero the colour shifts do not change the luma: the difference is
// taken back evenly from R, G and B. All zero leaves the picture as it is.
bool adjust_colour_balance(const ImageView& image, const ToneShift& shadows,
                           const ToneShift& midtones, const ToneShift& highlights,
                           int32_t lightness, int preserve_luminosity);

}  // namespace vel::imaging
