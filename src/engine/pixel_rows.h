// Row kernels for moving pixels between 8-bit host formats and RGBA64. Each works on one
// row of `count` pixels and is kept branch-free where the compiler can vectorise it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::engine {

// RGBA32 to RGBA64 (values x 256); a pixel with alpha 0 becomes (0, 0, 0, 0). Runs the
// kernel of the current level (platform/cpu.h): the plain scalar reference or the SSE2
// baseline kernel, which give the same bytes.
void row_rgba32_to_rgba64(uint16_t* dst, const uint8_t* src, size_t count);
void row_rgba32_to_rgba64_reference(uint16_t* dst, const uint8_t* src, size_t count);
void row_rgba32_to_rgba64_baseline(uint16_t* dst, const uint8_t* src, size_t count);

// RGBA32 colours to RGBA64 colours; the destination alpha stays.
void row_rgba32_colors_to_rgba64(uint16_t* dst, const uint8_t* src, size_t count);
// RGBA32 to RGBA64 for every channel, transparent pixels included.
void row_rgba32_all_to_rgba64(uint16_t* dst, const uint8_t* src, size_t count);

// RGBA64 to RGBA32 (high bytes), by the kernel of the current level.
void row_rgba64_to_rgba32(uint8_t* dst, const uint16_t* src, size_t count);
void row_rgba64_to_rgba32_reference(uint8_t* dst, const uint16_t* src, size_t count);
void row_rgba64_to_rgba32_baseline(uint8_t* dst, const uint16_t* src, size_t count);
// RGBA64 to RGB24 (high bytes of R, G, B).
void row_rgba64_to_rgb24(uint8_t* dst, const uint16_t* src, size_t count);
// RGBA64 alpha high byte into all three bytes of RGB24.
void row_rgba64_alpha_to_rgb24(uint8_t* dst, const uint16_t* src, size_t count);

// Fills `count` RGBA64 pixels with one colour.
void row_fill_rgba64(uint16_t* dst, size_t count, uint16_t r, uint16_t g, uint16_t b, uint16_t a);

}  // namespace vel::engine
