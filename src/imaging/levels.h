// Tone levels on plain image operands of 3- or 4-byte pixels (R, G, B first): brightness and
// contrast, gamma, histogram equalisation and stretching, threshold.
//
// Every operation works in place, refuses an invalid view or another pixel size (returning
// false and writing nothing), and leaves alpha as it is unless its `channels` argument
// selects it (imaging/channels.h: 1 R, 2 G, 4 B, 8 A). "Brightness" is the luma
// Y = (77 R + 150 G + 29 B + 128) >> 8; the brightness-only operations move R, G and B of a
// pixel by the same amount, so that its Y takes the new level while its colour differences
// stay (clamped at 0 and 255).
#pragma once

#include "imaging/image.h"

namespace vel::imaging {

// Brightness and contrast of R, G, B. brightness -1..1 adds brightness x 255 levels;
// contrast -1..1 scales the distance from the pivot: by 1 + contrast below 0 (-1 makes the
// picture the pivot's flat grey), by 1 / (1 - contrast) above 0 (1 gives a hard threshold).
// pivot 1: mid-grey 128; pivot 0: the picture's mean luma. 0, 0 leaves the picture as it is.
// Values outside -1..1 count as the nearest end, NaN as 0.
bool adjust_brightness_contrast(const ImageView& image, double brightness, double contrast,
                                int pivot);

// Gamma correction: each selected channel v becomes round(255 x (v / 255)^(1 / gamma)), so
// gamma above 1 lightens the middle tones and below 1 darkens them; 0 and 255 stay. gamma is
// limited to 0.01..100 (NaN counts as 1). channels: 0 counts as R, G, B.
bool adjust_gamma(const ImageView& image, double gamma, int channels);

// Histogram equalisation of each selected channel over the output range low..high (0..255,
// swapped when low > high): level v becomes low + round((cdf(v) - cdf_min) x (high - low) /
// (n - cdf_min)), cdf the cumulative histogram of that channel, cdf_min its count at the
// darkest level present, n the pixel count. A channel holding a single level is left as it
// is. channels: 0 counts as R, G, B.
bool histogram_equalize(const ImageView& image, int low, int high, int channels);

// histogram_equalize of the brightness alone (the luma's histogram over low..high).
bool brightness_histogram_equalize(const ImageView& image, int low, int high);

// Stretches the brightness linearly so that the darkest low_percent of the pixels become
// black and the brightest high_percent white: with lo the first luma level whose cumulative
// count exceeds low_percent of the pixels and hi the last level at or above which more than
// high_percent of them lie, luma Y becomes round((Y - lo) x 255 / (hi - lo)), clamped. When
// hi <= lo the brightness is thresholded (Y <= lo black, above white); a picture of a single
// brightness is left as it is. Percentages are limited to 0..100 (NaN counts as 0).
bool brightness_histogram_stretch(const ImageView& image, double low_percent,
                                  double high_percent);

// The same stretch of the HSL lightness (its level lightness x 255, continuous), hue and
// saturation kept; with stretch_saturation nonzero the HSL saturation is stretched the same
// way from its own histogram. Bytes are rounded from the HSL result.
bool brightness_histogram_stretch_hsl(const ImageView& image, double low_percent,
                                      double high_percent, int stretch_saturation);

// Threshold of each selected channel: levels below low become 0, levels from high up become
// 255, levels between stay (low == high gives a plain two-level threshold at that level).
// low and high are limited to 0..255 and swapped when low > high. channels: 0 counts as
// R, G, B.
bool threshold(const ImageView& image, int low, int high, int channels);

}  // namespace vel::imaging
