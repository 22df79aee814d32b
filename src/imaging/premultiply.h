// Premultiplying and unpremultiplying packed RGBA buffers, so that effects which mix
// neighbouring pixels do not bleed the colour of transparent pixels into visible ones.
//
// 8 bits: pixels with alpha 0 or 255 are left alone; for the others each of R, G, B
// becomes trunc(a / 255 x (c + 1)) (premultiply, the division in double precision) or
// min(255, trunc(c x 255 / a)) (unpremultiply). (255, 255, 255, 128) premultiplies to
// (128, 128, 128, 128) and unpremultiplies back to (255, 255, 255, 128).
// 16 bits: pixels with alpha 0 are left alone; c becomes trunc(a / 65535 x c) (no + 1) or
// min(65535, trunc(c x 65535 / a)).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::imaging {

// `count` pixels of 4 bytes R, G, B, A. The loop follows the kernel level (platform/cpu.h):
// the per-pixel formulas (reference), tables of them (baseline and, for unpremultiply,
// AVX2) or the AVX2 premultiply; all give the same bytes.
void premultiply_rgba32(uint8_t* pixels, size_t count) noexcept;
void unpremultiply_rgba32(uint8_t* pixels, size_t count) noexcept;

// `count` pixels of four 16-bit channels R, G, B, A.
void premultiply_rgba64(uint16_t* pixels, size_t count) noexcept;
void unpremultiply_rgba64(uint16_t* pixels, size_t count) noexcept;

// The per-pixel formulas, one pixel at a time: the reference level.
void premultiply_rgba32_reference(uint8_t* pixels, size_t count) noexcept;
void unpremultiply_rgba32_reference(uint8_t* pixels, size_t count) noexcept;

}  // namespace vel::imaging
