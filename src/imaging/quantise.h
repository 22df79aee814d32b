// Colour quantiser: reduces an RGB or RGBA picture to at most 256 palette colours.
// Median cut in a perceptually weighted RGB space picks the starting palette; a few
// k-means passes then move every palette entry to the mean of the pixels it serves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

struct QuantiseOptions {
    int max_colors = 256;   // 2..256
    int refine_passes = 4;  // k-means passes after the median cut
    bool dither = false;    // Floyd-Steinberg error diffusion when mapping
};

// Quantises `src` (3 or 4 bpp; alpha ignored) into `indices` (one byte per pixel, rows
// `index_stride` apart, at least src.width wide). `palette` receives up to 256 colours
// as 0x00BBGGRR (red in the low byte); `*used` the number of entries filled. Returns
// false on a bad operand.
bool quantise_to_8bit(const ImageView& src, uint8_t* indices, ptrdiff_t index_stride,
                      uint32_t palette[256], int* used, const QuantiseOptions& opt = {});

}  // namespace vel::imaging
