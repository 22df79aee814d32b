// The 8-bit premultiply kernels behind premultiply.h: the tables the portable loops use (row
// a serves alpha a) and the AVX2 forms, which give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::imaging::premultiply_detail {

const uint8_t* premultiply_table() noexcept;    // 256 x 256
const uint8_t* unpremultiply_table() noexcept;  // 256 x 256

// Handles every pixel (groups of eight, the tail by the table). Only compiled in builds
// with x86 kernels; call only when the processor runs AVX2.
void premultiply_avx2(uint8_t* px, size_t count) noexcept;
void unpremultiply_avx2(uint8_t* px, size_t count) noexcept;

}  // namespace vel::imaging::premultiply_detail
