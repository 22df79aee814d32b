// Pixel conversions on plain image operands: grey, channel planes, red/blue swap, alpha
// fill and the free-colour search.
#pragma once

#include <cstdint>
#include <span>

#include "imaging/image.h"

namespace vel::imaging {

// 8-bit grey of a 1-, 3- or 4-byte picture into dst (bpp 1, same size):
// grey = (77 R + 150 G + 29 B + 128) >> 8 (the Rec. 601 luma weights in 1/256; white
// stays 255). Alpha is ignored; a 1-byte source is copied.
bool to_grey8(const ImageView& src, const ImageView& dst);

// Splits channels of src into 1-byte planes: planes[k] receives channel k (0 .. bpp - 1).
// A plane with a null data pointer is skipped, so any subset can be taken. Every plane
// given must be bpp 1 and src's size, and planes.size() must not exceed src.bpp.
bool split_channels(const ImageView& src, std::span<const ImageView> planes);

// The reverse: channel k of dst is written from planes[k]; a channel whose plane has a
// null data pointer keeps its bytes. The same plane may be given for several channels.
bool combine_channels(const ImageView& dst, std::span<const ImageView> planes);

// Swaps bytes 0 and 2 of every pixel (RGBA <-> BGRA, RGB <-> BGR), in place; bpp 3 or 4.
bool swap_red_blue(const ImageView& image);

// Sets byte 3 of every pixel of a 4-byte picture to `value`.
bool fill_alpha(const ImageView& image, uint8_t value);

// A colour no pixel of a 4-byte picture has, alpha ignored, packed as
// byte0 | byte1 << 8 | byte2 << 16: the lowest such packed value, which is the search
// order byte 2 outer, byte 1 inner, lowest byte 0. Returns kNoFreeColour when every one
// of the 16,777,216 colours occurs (or the view is invalid or not 4 bytes per pixel).
constexpr int32_t kNoFreeColour = -1;
int32_t find_free_colour(const ImageView& image);

}  // namespace vel::imaging
