// Clean-up filters on plain image operands of 3- or 4-byte pixels (R, G, B first), in
// place: speckle removal and deinterlacing. Each refuses an invalid view or another pixel
// size (false, nothing written) and returns false, unchanged, when its row memory is
// missing.
#pragma once

#include "imaging/image.h"

namespace vel::imaging {

// Despeckle: each selected channel (imaging/channels.h; 0 counts as R, G, B) becomes the
// median of the 3 x 3 neighbourhood of the original picture (edge pixels repeated outward),
// which removes isolated specks and keeps edges.
bool despeckle(const ImageView& image, int channels);

// Deinterlace: rebuilds one field of an interlaced picture from the other. mode bit 1 (2):
// the even rows (0, 2, ...) are rebuilt, otherwise the odd ones; bit 2 (4): a rebuilt row is
// the average of the rows above and below (the one there is at an edge), otherwise a copy of
// the row above (below for row 0). Whole pixels, alpha included. A picture of one row is
// left as it is.
bool deinterlace(const ImageView& image, int mode);

}  // namespace vel::imaging
