// Device-independent bitmaps (the clipboard's bitmap): a 40-byte (or larger) info header,
// optional colour masks or palette, then bottom-up rows padded to 4 bytes (top-down when
// the height is negative).
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Bytes a DIB of w x h pixels at `bits` (24 or 32) needs: header plus padded rows. 0 for
// bad sizes.
size_t dib_size(int width, int height, int bits);

// Writes `src` (3 or 4 bpp) as a DIB with a 40-byte header, uncompressed, bottom-up rows,
// `bits` 24 (B, G, R) or 32 (B, G, R, A; alpha kept). Returns the bytes written, 0 when
// the operand is bad or the bitmap does not fit into `capacity`.
size_t rgba_to_dib(const ImageView& src, int bits, uint8_t* dib, size_t capacity);

// Width and height of a DIB (height positive whichever the row order). False when the
// header is not a readable DIB or an uncompressed bitmap's rows do not fit into `n` bytes.
bool dib_dimensions(const uint8_t* dib, size_t n, int* width, int* height);

// Where a DIB's pixels start: the bytes of its header, colour masks and palette. 0 when
// the header is not readable or that part does not fit into `n` bytes.
size_t dib_pixel_offset(const uint8_t* dib, size_t n);

// Converts a DIB (1, 4, 8, 16, 24 or 32 bits, uncompressed or bit fields) into `dst`
// (3 or 4 bpp, exactly the DIB's size). Alpha is 255 for bitmaps without alpha; a 32-bit
// bitmap whose alpha bytes are all zero counts as without alpha. False on a bad header,
// a size mismatch or a bitmap that does not fit into `n` bytes.
bool dib_to_rgba(const uint8_t* dib, size_t n, const ImageView& dst,
                 int max_side = kDefaultMaxSide);

}  // namespace vel::imaging
