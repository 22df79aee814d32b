// Page geometry that works on the layers in place: the canvas anchors, the flips of every
// layer and the pan of the current layer. The operations that rebuild every layer at a new
// size (resize, canvas resize, crop, quarter turns) also re-create layers, so they live in
// the document (document/page_geometry.h) and use the anchors from here.
#pragma once

#include <cstdint>

namespace vel::process {

// Where the old picture's top-left corner lands in a canvas of the new size.
struct AnchorOffset {
    int x = 0;
    int y = 0;
};

// The offset for one of the nine anchors, two letters compared exactly: the row ("T" top,
// "M" middle, "B" bottom) then the column ("L" left, "C" centre, "R" right). Centred
// offsets are (new - old) / 2 truncated toward zero, so -3 / 2 is -1. Any other text, or
// none, gives the "TL" offsets (0, 0).
AnchorOffset anchor_offset(const char* anchor, int old_width, int old_height, int new_width,
                           int new_height) noexcept;

// Mirrors every layer from 1 up (left-right when `horizontal`, else top-bottom) through
// 8 bits per channel (the low bytes become 0). Each layer keeps its size and options; a
// layer with the alpha lock gets its colours mirrored and keeps its alpha where it was.
// Layer 0 is not touched. False when the two scratch rows could not be had (no layer
// changed).
bool flip_layers(bool horizontal) noexcept;

// The pan edge modes: 0 draws the source onto a cleared (transparent black) destination;
// 1 (and any number other than 2 and 3) fills the uncovered part with the packed colour,
// 2 wraps, 3 repeats the edge pixels (imaging::WarpEdge).
constexpr int32_t kPanEdgeClear = 0;

// Moves the RGBA32 source buffer by (dx, dy) into the RGBA32 destination buffer with the
// edge mode, optionally weights the destination's alpha by the mask and texture, and
// merges it into the current layer (Normal, opacity 255 of 256, the layer's alpha lock) over the
// layer's present pixels. `colour` is r | g << 8 | b << 16 | a << 24. False when either
// buffer is missing, there is no page-sized current layer, or nothing was merged.
bool pan(int32_t dx, int32_t dy, int32_t edge_mode, uint32_t colour, bool through_mask) noexcept;

}  // namespace vel::process
