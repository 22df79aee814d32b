// Helpers the pastes share: the new RGBA buffer as an image operand and the centring.
#pragma once

#include "imaging/image.h"

namespace vel::files {

// The new RGBA buffer as a packed RGBA32 view (invalid when it holds no pixels).
imaging::ImageView picture_view();

// Moves (x, y) from the picture's centre to its top-left corner: x - width / 2,
// y - height / 2 with the new RGBA buffer's size, dividing toward zero.
void centre_on(int& x, int& y);

}  // namespace vel::files
