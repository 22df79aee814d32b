// Contrast mask: the photographic way of taming contrast. The picture's grey, inverted and
// softened by a Gaussian of standard deviation `radius`, is blended onto its colour channels
// (alpha untouched): with soft light when the low byte of `mode` is 0, with overlay (a
// stronger effect) otherwise. Dark areas open up and bright ones come down while edges keep
// their local contrast. In place on RGB (bpp 3) or RGBA (bpp 4) pixels; radius at most 0
// (and NaN) counts as 0.1 (no softening). False for another view or when memory is missing.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

bool contrast_mask(const ImageView& image, int32_t mode, double radius);

}  // namespace vel::imaging
