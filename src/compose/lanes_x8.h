// Eight-lane vectors through the compiler's vector extensions, one pixel per lane: the lane
// type of the compositing kernels. The same source compiles to SSE2 in the baseline kernels
// and to AVX2 in the AVX2 kernels (each kernel is flattened, so these helpers are compiled
// for its instruction set); builds without the x86 kernels compile it as portable code.
// The files that include it silence -Wpsabi before their first include: the helpers are
// internal and inlined, so the note about the ABI of 32-byte vector arguments does not
// concern any interface.
#pragma once

#include <cstring>

#include "compose/lanes.h"
#include "platform/cpu.h"

#if VEL_X86_KERNELS
#include <immintrin.h>
#endif

namespace vel::compose::x8 {

typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef uint32_t U8 __attribute__((vector_size(32)));
typedef double D8 __attribute__((vector_size(64)));
typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef uint16_t U16x16 __attribute__((vector_size(32)));
typedef uint16_t U16x32 __attribute__((vector_size(64)));

using Rgb8 = Rgb<F8>;

// Division by the constants 65535, 65280 and 195840 without the divider: the product
// with the double-precision reciprocal, rounded to single precision, is the correctly
// rounded quotient for every finite x >= 0. Why: write the divisor as 2^s x m with m odd
// (65535, 255, 765; all below 2^16). A quotient q = x / d of a float x is never a
// single-precision rounding midpoint (a midpoint needs 25 significant bits; q is dyadic
// only when m divides x's 24-bit significand, leaving at most 24 - 8 bits), and its
// distance to every midpoint is at least 2^-25 / m > 2^-41 relative to q, because
// q - M has a nonzero integer numerator over m x 2^(24 - e). The double product differs
// from q by at most two double roundings, under 2^-52 relative, so it lies on the same
// side of every midpoint and rounds to the same float. Checked exhaustively for the
// integer numerators and on products in the tests.
inline F8 times_inverse(const F8& x, double inverse) {
    return __builtin_convertvector(__builtin_convertvector(x, D8) * inverse, F8);
}

// The IEEE square root, correctly rounded like std::sqrt, four lanes per instruction.
inline F8 sqrt8(F8 x) {
#if VEL_X86_KERNELS
    __m128 halves[2];
    std::memcpy(halves, &x, sizeof x);
    halves[0] = _mm_sqrt_ps(halves[0]);
    halves[1] = _mm_sqrt_ps(halves[1]);
    std::memcpy(&x, halves, sizeof x);
#else
    for (int i = 0; i < 8; ++i) x[i] = std::sqrt(x[i]);
#endif
    return x;
}

}  // namespace vel::compose::x8

namespace vel::compose {

template <>
struct LaneMath<x8::F8> {
    using Int = x8::I8;
    static x8::F8 by_65535(const x8::F8& x) { return x8::times_inverse(x, 1.0 / 65535.0); }
    static x8::F8 by_65280(const x8::F8& x) { return x8::times_inverse(x, 1.0 / 65280.0); }
    static x8::F8 by_195840(const x8::F8& x) { return x8::times_inverse(x, 1.0 / 195840.0); }
    static x8::F8 sqrt(const x8::F8& x) { return x8::sqrt8(x); }
    static x8::I8 truncate(const x8::F8& x) { return __builtin_convertvector(x, x8::I8); }
};

}  // namespace vel::compose

namespace vel::compose::x8 {

using Math = LaneMath<F8>;

inline F8 to_lanes(const I8& x) {
    return __builtin_convertvector(x, F8);
}
inline Rgb8 to_lanes(const I8& r, const I8& g, const I8& b) {
    return {to_lanes(r), to_lanes(g), to_lanes(b)};
}

inline F8 load8(const float* p) {
    F8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline I8 load8(const int32_t* p) {
    I8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store8(float* p, const F8& v) {
    std::memcpy(p, &v, sizeof v);
}
inline void store8(int32_t* p, const I8& v) {
    std::memcpy(p, &v, sizeof v);
}

inline bool any_lane(const I8& m) {
    int32_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= m[i];
    return bits != 0;
}

// Eight RGBA64 pixels, one channel per vector.
struct Pixels8 {
    I8 r, g, b, a;
};

// Portable forms: any vector unit.
inline Pixels8 load_pixels(const uint16_t* p) {
    U16x32 v;
    std::memcpy(&v, p, sizeof v);
    const U16x8 r = __builtin_shufflevector(v, v, 0, 4, 8, 12, 16, 20, 24, 28);
    const U16x8 g = __builtin_shufflevector(v, v, 1, 5, 9, 13, 17, 21, 25, 29);
    const U16x8 b = __builtin_shufflevector(v, v, 2, 6, 10, 14, 18, 22, 26, 30);
    const U16x8 a = __builtin_shufflevector(v, v, 3, 7, 11, 15, 19, 23, 27, 31);
    return {__builtin_convertvector(r, I8), __builtin_convertvector(g, I8),
            __builtin_convertvector(b, I8), __builtin_convertvector(a, I8)};
}

// Stores the low 16 bits of each lane, as the scalar store's conversion does.
inline void store_pixels(uint16_t* p, const Pixels8& px) {
    const U16x8 r = __builtin_convertvector(px.r, U16x8);
    const U16x8 g = __builtin_convertvector(px.g, U16x8);
    const U16x8 b = __builtin_convertvector(px.b, U16x8);
    const U16x8 a = __builtin_convertvector(px.a, U16x8);
    const U16x16 rg =
        __builtin_shufflevector(r, g, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    const U16x16 ba =
        __builtin_shufflevector(b, a, 0, 8, 1, 9, 2, 10, 3, 11, 4, 12, 5, 13, 6, 14, 7, 15);
    const U16x32 v =
        __builtin_shufflevector(rg, ba, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23, 8,
                                9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15, 30, 31);
    std::memcpy(p, &v, sizeof v);
}

#if VEL_X86_KERNELS
// AVX2 forms. The lanes come out in pixel order 0, 2, 4, 6, 1, 3, 5, 7 (a 4 x 4 transpose
// in each half); the store undoes the same order, and every lane is computed alone.
__attribute__((target("avx2"))) inline Pixels8 load_pixels_avx2(const uint16_t* p) {
    const __m256i q0 = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    const __m256i q1 =
        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8)));
    const __m256i q2 =
        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
    const __m256i q3 =
        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 24)));
    const __m256i t0 = _mm256_unpacklo_epi32(q0, q1), t1 = _mm256_unpackhi_epi32(q0, q1);
    const __m256i t2 = _mm256_unpacklo_epi32(q2, q3), t3 = _mm256_unpackhi_epi32(q2, q3);
    return {(I8)_mm256_unpacklo_epi64(t0, t2), (I8)_mm256_unpackhi_epi64(t0, t2),
            (I8)_mm256_unpacklo_epi64(t1, t3), (I8)_mm256_unpackhi_epi64(t1, t3)};
}

__attribute__((target("avx2"))) inline void store_pixels_avx2(uint16_t* p, const Pixels8& px) {
    const __m256i r = (__m256i)px.r, g = (__m256i)px.g, b = (__m256i)px.b, a = (__m256i)px.a;
    const __m256i t0 = _mm256_unpacklo_epi32(r, g), t1 = _mm256_unpackhi_epi32(r, g);
    const __m256i t2 = _mm256_unpacklo_epi32(b, a), t3 = _mm256_unpackhi_epi32(b, a);
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i q0 = _mm256_and_si256(_mm256_unpacklo_epi64(t0, t2), low16);
    const __m256i q1 = _mm256_and_si256(_mm256_unpackhi_epi64(t0, t2), low16);
    const __m256i q2 = _mm256_and_si256(_mm256_unpacklo_epi64(t1, t3), low16);
    const __m256i q3 = _mm256_and_si256(_mm256_unpackhi_epi64(t1, t3), low16);
    // Packing works per half: pixels come out 0, 2, 1, 3; the permute puts them in order.
    const __m256i p0 = _mm256_permute4x64_epi64(_mm256_packus_epi32(q0, q1), 0xD8);
    const __m256i p1 = _mm256_permute4x64_epi64(_mm256_packus_epi32(q2, q3), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), p0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16), p1);
}
#endif

// The pixel load and store of a kernel: the AVX2 forms leave the lanes in their own order.
template <bool kAvx2>
inline Pixels8 load_pixels_in(const uint16_t* p) {
#if VEL_X86_KERNELS
    if constexpr (kAvx2) return load_pixels_avx2(p);
#endif
    return load_pixels(p);
}
template <bool kAvx2>
inline void store_pixels_in(uint16_t* p, const Pixels8& px) {
#if VEL_X86_KERNELS
    if constexpr (kAvx2) return store_pixels_avx2(p, px);
#endif
    store_pixels(p, px);
}

}  // namespace vel::compose::x8
