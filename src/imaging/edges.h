// Relief and edge detection from 8-bit grey planes.
#pragma once

#include "imaging/image.h"

namespace vel::imaging {

// Emboss: the grey plane `height` (bpp 1) is read as a relief whose slopes are its Sobel
// gradient times `depth` / 8 (depth limited to 0..1000); each pixel of the colour picture
// `src` (bpp 3 or 4, same size) is shaded by the light falling on that relief from
// `azimuth` (radians, 0 from the right, counter-clockwise with y up) at `elevation`
// (radians above the surface, limited to 0.01..pi/2), so that flat areas keep their colour
// and slopes facing the light brighten, into `dst` (same size and bpp; may be src). Depth 0
// copies. A fourth byte is copied.
bool emboss_shade(const ImageView& height, double azimuth, double elevation, int depth,
                  const ImageView& src, const ImageView& dst);

// Canny edge detector on a grey plane, into a plane of the same size (255 on edges, 0
// elsewhere; may be the same memory): Gaussian smoothing with standard deviation `sigma`
// (limited to 0.1..50), Sobel gradients, non-maximum suppression across the gradient
// direction, then hysteresis. `high` is the strong threshold as a fraction of the largest
// gradient magnitude (limited to 0..1; 0 keeps every local maximum), `low_ratio` the weak
// threshold as a fraction of the strong one (limited to 0..1); weak pixels count as edges
// only where they connect (8-neighbourhood) to strong ones. A plane without gradient gives
// no edges.
bool canny_edges(const ImageView& src, const ImageView& dst, double sigma, double low_ratio,
                 double high);

}  // namespace vel::imaging
