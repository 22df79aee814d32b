// Rectangular block copies between two images with their own row strides: one memcpy
// per row, never a per-pixel loop.
#pragma once

#include <cstddef>
#include <cstring>

namespace vel::history {

// Copies `rows` rows of `row_elems` elements of T. Strides are in elements of T.
template <class T>
void copy_block(T* dst, size_t dst_stride, const T* src, size_t src_stride, size_t row_elems,
                size_t rows) {
    const size_t row_bytes = row_elems * sizeof(T);
    for (size_t r = 0; r < rows; ++r, dst += dst_stride, src += src_stride)
        std::memcpy(dst, src, row_bytes);
}

}  // namespace vel::history
