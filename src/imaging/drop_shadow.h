// Drop shadow: a picture holding an RGBA picture over its own shadow. The shadow is the
// picture's alpha moved `distance` pixels in the direction `angle` degrees (0 to the right,
// 90 down), softened by a Gaussian of standard deviation softness / 2, in `colour`
// (0x00BBGGRR) at opacity (100 - transparency)%. The result keeps the picture at its
// top-left corner and is widened to the right and downward to hold the shadow and its soft
// edge (a shadow falling left or up is cut at the picture's edge). With keep_image false it
// holds the shadow alone.
//   distance is limited to 0 .. the picture's larger side, softness to 0 .. 200,
//   transparency to 0 .. 100.
// False (out emptied) for an invalid or non-RGBA view or when memory is missing.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

bool drop_shadow(const ImageView& src, int distance, int softness, uint32_t colour,
                 int transparency, int angle, bool keep_image, Picture& out);

}  // namespace vel::imaging
