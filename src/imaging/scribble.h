// Scribble: the picture redrawn as pen strokes on paper.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Scribble stroke directions (`mode`; other values count as random).
constexpr int kScribbleRandom = 0;  // each stroke in its own random direction
constexpr int kScribbleAlong = 1;   // strokes follow the edges (across the gradient)
constexpr int kScribbleHatch = 2;   // cross-hatching at 45 and 135 degrees

// Scribble from `src` into `dst` (both RGB24 or RGBA32 of the same size; dst may be src; a
// fourth byte is copied): the picture fades toward white paper by `strength` percent
// (limited to 0..100; 0 copies) and short pen strokes are drawn over it, more of them
// where the picture is dark, their number also scaled by strength. Option 0 draws black
// ink, any other value ink of the picture's colour under the stroke. Seeded: the same
// seed gives the same strokes.
bool scribble(const ImageView& src, const ImageView& dst, int mode, int option, int strength,
              uint64_t seed);

}  // namespace vel::imaging
