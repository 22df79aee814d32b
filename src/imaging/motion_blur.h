// Motion blurs: each output pixel is the average of `samples` bilinear samples of the
// picture taken along a path through the pixel, with edges extended. The path is
//   Linear  a straight streak `amount` pixels long centred on the pixel, in the direction
//           `angle` degrees (0 along +x, 90 up the picture, -180 the same line as 0);
//   Radial  an arc around the picture's centre spanning `amount` degrees, centred on the
//           pixel (a spin);
//   Zoom    the segment from the pixel toward the centre, `amount` percent of the way (a
//           zoom burst).
// samples is limited to 1 .. 256 (1 copies); amount is limited to 0 .. 4 x the picture's
// larger side for Linear, 0 .. 360 for Radial, 0 .. 100 for Zoom (NaN counts as 0). All
// channels are averaged alike (alpha included), so pass premultiplied colours. src and dst
// have the same shape (bpp 1, 3 or 4) and may be the same view. False, writing nothing, for
// invalid or mismatched views or when working memory is missing.
#pragma once

#include "imaging/image.h"

namespace vel::imaging {

enum class MotionMode : int { Linear = 0, Radial = 1, Zoom = 2 };

bool motion_blur(const ImageView& src, const ImageView& dst, double angle, double amount,
                 int samples, MotionMode mode);

}  // namespace vel::imaging
