// Checks on buffers a host hands in, described by a pointer and a row pitch in bytes.
// A transfer runs only when every row it touches lies inside the rows the host described:
// the pitch is not negative and holds a whole row, and 16-bit buffers start on a 2-byte
// boundary with an even pitch, so that every uint16_t access is aligned.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::engine {

// A pitch of `row_bytes` holds `width` pixels of `bytes_per_pixel` bytes.
inline bool pitch_holds(int64_t row_bytes, int64_t width, int bytes_per_pixel) {
    return row_bytes >= 0 && width >= 0 && row_bytes >= width * bytes_per_pixel;
}

// A 16-bit buffer whose every row starts on a 2-byte boundary.
inline bool aligned16(const void* p, int64_t row_bytes = 0) {
    return (reinterpret_cast<uintptr_t>(p) & 1u) == 0 && (row_bytes & 1) == 0;
}

// An 8-bit host buffer of rows of `width` pixels with pitch `row_bytes`; a refusal says
// what is wrong with it.
bool host_rows8(const void* p, int64_t row_bytes, int64_t width, int bytes_per_pixel);

// A 16-bit (RGBA64, 8 bytes per pixel) host buffer with pitch `row_bytes`.
bool host_rows16(const void* p, int64_t row_bytes, int64_t width);

// The bytes a buffer of `height` rows spans: every row but the last at the full pitch,
// the last only as wide as its pixels.
inline size_t span_bytes(int64_t row_bytes, int64_t width, int bytes_per_pixel,
                         int64_t height) {
    if (height <= 0 || width <= 0) return 0;
    return static_cast<size_t>((height - 1) * row_bytes + width * bytes_per_pixel);
}

// Whether [a, a + a_bytes) and [b, b + b_bytes) share any byte.
inline bool overlaps(const void* a, size_t a_bytes, const void* b, size_t b_bytes) {
    const auto pa = reinterpret_cast<uintptr_t>(a), pb = reinterpret_cast<uintptr_t>(b);
    return a_bytes && b_bytes && pa < pb + b_bytes && pb < pa + a_bytes;
}

}  // namespace vel::engine
