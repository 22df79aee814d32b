// Warps that move pixels by a transform: the edge rules every warp shares and the offset
// transform (a shift by a constant, possibly fractional, distance).
//
// A warp fills every destination pixel from the source position its transform names.
// Positions that fall outside the source are filled by the edge rule. Source and
// destination are separate views of the same bytes per pixel (1, 3, 4 or 8) that must not
// overlap; the destination may have another size than the source (the edge rule always
// refers to the source). An operation returns false, writing nothing, for invalid or
// overlapping views, different bytes per pixel, or a non-finite transform parameter.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// What a warp writes where its transform reaches outside the source picture.
enum class WarpEdge : int32_t {
    Background = 1,  // the background colour (transparent when its alpha byte is 0)
    Wrap = 2,        // the picture repeats in both directions, as tiles
    Clamp = 3,       // the nearest edge pixel is repeated
};

// The edge rule numbered `code` (1 background, 2 wrap, 3 clamp); any other number gives
// Background.
WarpEdge warp_edge_from_code(int32_t code) noexcept;

struct WarpOptions {
    WarpEdge edge = WarpEdge::Background;
    // Packed bytes r | g << 8 | b << 16 | a << 24: byte i of a background pixel is byte
    // (i mod 4) of this value, so a 4-byte pixel gets R, G, B, A and a 1-byte pixel R.
    uint32_t background = 0;
};

// Offset transform: dst(x, y) = src(x - dx, y - dy), the picture moved right by dx and down
// by dy. Whole offsets copy pixels exactly. A fractional offset mixes the four source
// pixels around the position bilinearly with weights in 1/256 (the offset's fraction is
// rounded to the nearest 1/256), each of the four placed by the edge rule.
bool warp_offset(const ImageView& src, const ImageView& dst, double dx, double dy,
                 const WarpOptions& options);

}  // namespace vel::imaging
