// Mosaic: the picture cut into square cells of `cell` pixels from the top-left corner (the
// last row and column of cells cut short by the picture's edge), each cell filled with the
// rounded average of its pixels, channel by channel (alpha included, so pass premultiplied
// colours). In place; cell sizes below 1 count as 1 (no change). False for an invalid view
// (bpp 8 included).
#pragma once

#include "imaging/image.h"

namespace vel::imaging {

bool mosaic(const ImageView& image, int cell);

}  // namespace vel::imaging
