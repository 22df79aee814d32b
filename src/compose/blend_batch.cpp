// Eight-lane vectors through the compiler's vector extensions: the same source compiles
// to SSE2 for the baseline level and to AVX2 for the AVX2 level (platform/cpu.h); builds
// without the x86 kernels compile only the portable baseline. Every
// operation is lane-wise IEEE single precision, exactly as in the scalar reference.
// The eight-lane helpers are internal and inlined, so the note about the ABI of 32-byte
// vector arguments does not concern any interface.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "compose/blend_batch.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "compose/blend.h"
#include "compose/blend_formulas.h"
#include "platform/cpu.h"

#if VEL_X86_KERNELS
#include <immintrin.h>
#endif

namespace vel::compose {
namespace {

typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I8 __attribute__((vector_size(32)));

struct Rgb8 {
    F8 r, g, b;
};
struct Mask8x3 {
    I8 r, g, b;
};

#define VEL_RGB8_OP(op)                                     \
    inline Rgb8 operator op(const Rgb8& x, const Rgb8& y) { \
        return {x.r op y.r, x.g op y.g, x.b op y.b};        \
    }                                                       \
    inline Rgb8 operator op(const Rgb8& x, const F8& y) {   \
        return {x.r op y, x.g op y, x.b op y};              \
    }                                                       \
    inline Rgb8 operator op(const F8& x, const Rgb8& y) {   \
        return {x op y.r, x op y.g, x op y.b};              \
    }                                                       \
    inline Rgb8 operator op(const Rgb8& x, float y) {       \
        return {x.r op y, x.g op y, x.b op y};              \
    }                                                       \
    inline Rgb8 operator op(float x, const Rgb8& y) {       \
        return {x op y.r, x op y.g, x op y.b};              \
    }
VEL_RGB8_OP(+)
VEL_RGB8_OP(-)
VEL_RGB8_OP(*)
VEL_RGB8_OP(/)
#undef VEL_RGB8_OP

#define VEL_RGB8_CMP(op)                                       \
    inline Mask8x3 operator op(const Rgb8& x, const Rgb8& y) { \
        return {x.r op y.r, x.g op y.g, x.b op y.b};           \
    }                                                          \
    inline Mask8x3 operator op(const Rgb8& x, const F8& y) {   \
        return {x.r op y, x.g op y, x.b op y};                 \
    }
VEL_RGB8_CMP(<)
VEL_RGB8_CMP(>)
VEL_RGB8_CMP(<=)
VEL_RGB8_CMP(>=)
#undef VEL_RGB8_CMP

inline F8 pick(const I8& m, const F8& x, const F8& y) {
    return m ? x : y;
}
inline Rgb8 select(const Mask8x3& m, const Rgb8& x, const Rgb8& y) {
    return {pick(m.r, x.r, y.r), pick(m.g, x.g, y.g), pick(m.b, x.b, y.b)};
}
inline Rgb8 select(const I8& m, const Rgb8& x, const Rgb8& y) {
    return {pick(m, x.r, y.r), pick(m, x.g, y.g), pick(m, x.b, y.b)};
}
inline Rgb8 lane_min(const Rgb8& x, const Rgb8& y) {
    return {pick(y.r < x.r, y.r, x.r), pick(y.g < x.g, y.g, x.g), pick(y.b < x.b, y.b, x.b)};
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
inline Rgb8 lane_sqrt(const Rgb8& x) {
    return {sqrt8(x.r), sqrt8(x.g), sqrt8(x.b)};
}
inline F8 lane_sum3(const Rgb8& x) {
    return x.r + x.g + x.b;
}
inline F8 clamp8(F8 x) {
    const F8 zero = {};
    const F8 one = zero + 1.0f;
    x = pick(x > zero, x, zero);
    return pick(x < one, x, one);
}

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
typedef double D8 __attribute__((vector_size(64)));
inline F8 times_inverse(const F8& x, double inverse) {
    return __builtin_convertvector(__builtin_convertvector(x, D8) * inverse, F8);
}
inline F8 by_65535(const F8& x) {
    return times_inverse(x, 1.0 / 65535.0);
}
inline F8 by_65280(const F8& x) {
    return times_inverse(x, 1.0 / 65280.0);
}
inline F8 by_195840(const F8& x) {
    return times_inverse(x, 1.0 / 195840.0);
}

inline F8 load8(const float* p) {
    F8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store8(float* p, const F8& v) {
    std::memcpy(p, &v, sizeof v);
}
inline void store8(int32_t* p, const I8& v) {
    std::memcpy(p, &v, sizeof v);
}

// Pads the batch to a multiple of eight with transparent sources over opaque black.
void pad(FloatBatch& b) {
    for (int i = b.count; i % 8 != 0; ++i) {
        b.sr[i] = b.sg[i] = b.sb[i] = b.su[i] = b.ssum[i] = 0.0f;
        b.dr[i] = b.dg[i] = b.db[i] = 0.0f;
        b.da[i] = 1.0f;
    }
}

template <bool kIntegers>
inline void composite_lanes(int32_t mode, FloatBatch& b) {
    pad(b);
    for (int i = 0; i < b.count; i += 8) {
        const F8 as = by_65535(load8(b.su + i));
        const Rgb8 S{by_65280(load8(b.sr + i) * as), by_65280(load8(b.sg + i) * as),
                     by_65280(load8(b.sb + i) * as)};
        F8 ab;
        Rgb8 D;
        if constexpr (kIntegers) {
            ab = by_65535(load8(b.da + i));
            D = {by_65280(load8(b.dr + i) * ab), by_65280(load8(b.dg + i) * ab),
                 by_65280(load8(b.db + i) * ab)};
        } else {
            ab = load8(b.da + i);
            D = {load8(b.dr + i) * ab, load8(b.dg + i) * ab, load8(b.db + i) * ab};
        }
        const F8 L = by_195840(load8(b.ssum + i));
        F8 a;
        const Rgb8 X = composite(mode, S, D, as, ab, L, a);
        a = clamp8(a);
        const F8 r = clamp8(X.r / a), g = clamp8(X.g / a), bl = clamp8(X.b / a);
        if constexpr (kIntegers) {
            store8(b.out_r + i, __builtin_convertvector(r * 65280.0f, I8));
            store8(b.out_g + i, __builtin_convertvector(g * 65280.0f, I8));
            store8(b.out_b + i, __builtin_convertvector(bl * 65280.0f, I8));
            store8(b.out_a + i, __builtin_convertvector(a * 65535.0f, I8));
        } else {
            store8(b.dr + i, r);
            store8(b.dg + i, g);
            store8(b.db + i, bl);
            store8(b.da + i, a);
        }
    }
}

typedef uint16_t U16x8 __attribute__((vector_size(16)));
typedef uint16_t U16x16 __attribute__((vector_size(32)));
typedef uint16_t U16x32 __attribute__((vector_size(64)));
typedef uint32_t U8 __attribute__((vector_size(32)));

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

inline bool any_lane(const I8& m) {
    int32_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= m[i];
    return bits != 0;
}
inline I8 pick_int(const I8& m, const I8& x, const I8& y) {
    return m ? x : y;
}

// A merge row for the colour modes without a layer mask, eight pixels at a time,
// every stage in vector lanes: the skip and the empty-destination copy become lane
// selections around the single-precision composite.
template <bool kAvx2, int32_t kMode>
inline void merge_colour_row_in_mode(const uint16_t* src, uint16_t* dst, int width,
                                     uint32_t opacity, bool alpha_lock) {
    constexpr int32_t mode = kMode;
    constexpr bool clears = blend_mode(mode).clears_empty;
    const I8 zero = {};
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        // Stream ahead: the rows are far larger than the caches.
        __builtin_prefetch(src + 4 * i + 256);
        __builtin_prefetch(dst + 4 * i + 256, 1);
        const Pixels8 s = load_pixels_in<kAvx2>(src + 4 * i);
        const I8 keep = s.a == 0;
        if (!any_lane(~keep)) continue;
        const Pixels8 d = load_pixels_in<kAvx2>(dst + 4 * i);
        const I8 u = (I8)(((U8)s.a * opacity) >> 8);
        const I8 empty = d.a == 0;
        Pixels8 out;
        if (clears)
            out = {zero, zero, zero, d.a};  // an empty destination stays (0, 0, 0, 0)
        else
            out = {s.r, s.g, s.b, alpha_lock ? d.a : u};
        if (any_lane(~(keep | empty))) {
            const F8 as = by_65535(__builtin_convertvector(u, F8));
            const Rgb8 S{by_65280(__builtin_convertvector(s.r, F8) * as),
                         by_65280(__builtin_convertvector(s.g, F8) * as),
                         by_65280(__builtin_convertvector(s.b, F8) * as)};
            const F8 ab = by_65535(__builtin_convertvector(d.a, F8));
            const Rgb8 D{by_65280(__builtin_convertvector(d.r, F8) * ab),
                         by_65280(__builtin_convertvector(d.g, F8) * ab),
                         by_65280(__builtin_convertvector(d.b, F8) * ab)};
            const F8 L = by_195840(__builtin_convertvector(s.r + s.g + s.b, F8));
            F8 a;
            const Rgb8 X = composite(mode, S, D, as, ab, L, a);
            a = clamp8(a);
            const I8 r = __builtin_convertvector(clamp8(X.r / a) * 65280.0f, I8);
            const I8 g = __builtin_convertvector(clamp8(X.g / a) * 65280.0f, I8);
            const I8 b = __builtin_convertvector(clamp8(X.b / a) * 65280.0f, I8);
            const I8 al = alpha_lock ? d.a : __builtin_convertvector(a * 65535.0f, I8);
            out = {pick_int(empty, out.r, r), pick_int(empty, out.g, g), pick_int(empty, out.b, b),
                   pick_int(empty, out.a, al)};
        }
        out = {pick_int(keep, d.r, out.r), pick_int(keep, d.g, out.g), pick_int(keep, d.b, out.b),
               pick_int(keep, d.a, out.a)};
        store_pixels_in<kAvx2>(dst + 4 * i, out);
    }
    for (; i < width; ++i) {
        PreparedSource p;
        if (prepare_source(src + 4 * i, opacity, mode, nullptr, p))
            blend_prepared(p, dst + 4 * i, alpha_lock);
    }
}

// One loop per mode, so that each loop holds only its own formula; only the modes the
// table gives to the lane kernels are instantiated.
template <bool kAvx2, int32_t... kModes>
inline void merge_colour_row_dispatch(const uint16_t* src, uint16_t* dst, int width,
                                      uint32_t opacity, int32_t mode, bool alpha_lock,
                                      std::integer_sequence<int32_t, kModes...>) {
    (
        [&] {
            if constexpr (blend_mode(kModes).span == SpanKernel::Lanes)
                if (mode == kModes)
                    merge_colour_row_in_mode<kAvx2, kModes>(src, dst, width, opacity, alpha_lock);
        }(),
        ...);
}

template <bool kAvx2>
inline void merge_colour_row(const uint16_t* src, uint16_t* dst, int width, uint32_t opacity,
                             int32_t mode, bool alpha_lock) {
    merge_colour_row_dispatch<kAvx2>(src, dst, width, opacity, mode, alpha_lock,
                                     std::make_integer_sequence<int32_t, kHighestBlendCode + 1>());
}

using BatchKernel = void (*)(int32_t, FloatBatch&);

// Each kernel is flattened: the formulas and lane helpers are inlined into it, so they
// are compiled for the kernel's own instruction set.
__attribute__((flatten)) void to_integers_baseline(int32_t mode, FloatBatch& batch) {
    composite_lanes<true>(mode, batch);
}
__attribute__((flatten)) void to_fractions_baseline(int32_t mode, FloatBatch& batch) {
    composite_lanes<false>(mode, batch);
}

// Loads pixels j .. j + 7 of a span (pixel j at p + 4 x step x j); lanes past `valid`
// read nothing and hold zeros.
template <bool kAvx2>
inline Pixels8 load_span(const uint16_t* p, int step, int valid) {
    if (step == 1 && valid == 8) {
        if constexpr (kAvx2) {
            // Back to pixel order: the span's accumulators are stored in it.
            const Pixels8 q = load_pixels_in<kAvx2>(p);
            return {__builtin_shufflevector(q.r, q.r, 0, 4, 1, 5, 2, 6, 3, 7),
                    __builtin_shufflevector(q.g, q.g, 0, 4, 1, 5, 2, 6, 3, 7),
                    __builtin_shufflevector(q.b, q.b, 0, 4, 1, 5, 2, 6, 3, 7),
                    __builtin_shufflevector(q.a, q.a, 0, 4, 1, 5, 2, 6, 3, 7)};
        } else {
            return load_pixels(p);
        }
    }
    Pixels8 px = {};
    for (int i = 0; i < valid; ++i) {
        const uint16_t* q = p + static_cast<size_t>(i) * static_cast<size_t>(step) * 4;
        px.r[i] = q[0];
        px.g[i] = q[1];
        px.b[i] = q[2];
        px.a[i] = q[3];
    }
    return px;
}

inline I8 load_i8(const int32_t* p) {
    I8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// One display-list entry over a span. Follows the per-pixel renderer step by step: skip,
// layer-mask factor, effective alpha, then per lane either the integer start (empty
// accumulator), the integer replace (opaque "Normal"), nothing ("Texturize3"), or the
// single-precision composite into the fractions.
template <bool kAvx2, int32_t kMode>
inline void display_entry_in_mode(DisplaySpan& span, const uint16_t* src, const uint16_t* mask,
                                  int step, uint32_t opacity, bool background) {
    constexpr int32_t mode = kMode;
    constexpr bool clears = blend_mode(mode).clears_empty;
    const I8 zero = {};
    const I8 all = zero - 1;
    for (int j = 0; j < span.count; j += 8) {
        const int valid = span.count - j < 8 ? span.count - j : 8;
        const size_t offset = static_cast<size_t>(j) * static_cast<size_t>(step) * 4;
        if (step == 1) __builtin_prefetch(src + offset + 4 * DisplaySpan::kCapacity);
        Pixels8 s = load_span<kAvx2>(src + offset, step, valid);
        // The background is opaque whatever its alpha holds, and is never masked.
        if (background) s.a = zero + 65535;
        // Colour modes skip transparent sources; "Layer Mask" processes every pixel.
        const I8 keep = mode == kLayerMask ? zero : (I8)(s.a == 0);
        if (!any_lane(~keep)) continue;
        I8 alpha = s.a;
        if (mask && !background) {
            const Pixels8 k = load_span<kAvx2>(mask + offset, step, valid);
            const F8 sum = __builtin_convertvector(k.r + k.g + k.b, F8);
            // sum / 3 in single precision truncates to the integer quotient: sum < 2^18,
            // so the rounded quotient never reaches the next integer.
            const U8 grey = __builtin_convertvector(sum / 3.0f, U8);
            alpha = pick_int(k.a > 0, (I8)(((U8)alpha * grey) >> 16), alpha);
        }
        const I8 u = mode == kLayerMask ? zero : (I8)(((U8)alpha * opacity) >> 8);

        I8 r = load_i8(span.r + j), g = load_i8(span.g + j), b = load_i8(span.b + j),
           a = load_i8(span.a + j);
        F8 fr = load8(span.fr + j), fg = load8(span.fg + j), fb = load8(span.fb + j),
           fa = load8(span.fa + j);
        I8 fractional = load_i8(span.fractional + j);
        const I8 empty = pick_int(fractional, ~(I8)(fa != 0.0f), (I8)(a == 0));
        // Lanes whose accumulator becomes the source's integers.
        I8 to_int = ~keep & empty;
        if constexpr (mode == kNormal) to_int |= ~keep & ~empty & (u >= 0xFF00);
        const I8 blend = mode == kTexturize3 ? zero : ~keep & ~to_int & all;
        if (any_lane(to_int)) {
            const I8 empty_start_r = clears ? zero : s.r;
            const I8 empty_start_g = clears ? zero : s.g;
            const I8 empty_start_b = clears ? zero : s.b;
            const I8 empty_start_a = clears ? zero : u;
            // Not empty: the opaque replace.
            r = pick_int(to_int, pick_int(empty, empty_start_r, s.r), r);
            g = pick_int(to_int, pick_int(empty, empty_start_g, s.g), g);
            b = pick_int(to_int, pick_int(empty, empty_start_b, s.b), b);
            a = pick_int(to_int, pick_int(empty, empty_start_a, zero + 65535), a);
            fractional = pick_int(to_int, zero, fractional);
        }
        if (any_lane(blend)) {
            // Accumulators still in integers become fractions first.
            F8 ab = fa;
            Rgb8 Dfrac{fr, fg, fb};
            if (any_lane(blend & ~fractional)) {
                ab = pick(fractional, fa, by_65535(__builtin_convertvector(a, F8)));
                Dfrac = {pick(fractional, fr, by_65280(__builtin_convertvector(r, F8))),
                         pick(fractional, fg, by_65280(__builtin_convertvector(g, F8))),
                         pick(fractional, fb, by_65280(__builtin_convertvector(b, F8)))};
            }
            const F8 as = by_65535(__builtin_convertvector(u, F8));
            const Rgb8 S{by_65280(__builtin_convertvector(s.r, F8) * as),
                         by_65280(__builtin_convertvector(s.g, F8) * as),
                         by_65280(__builtin_convertvector(s.b, F8) * as)};
            const Rgb8 D{Dfrac.r * ab, Dfrac.g * ab, Dfrac.b * ab};
            const F8 L = by_195840(__builtin_convertvector(s.r + s.g + s.b, F8));
            F8 na;
            const Rgb8 X = composite(mode, S, D, as, ab, L, na);
            na = clamp8(na);
            fr = pick(blend, clamp8(X.r / na), fr);
            fg = pick(blend, clamp8(X.g / na), fg);
            fb = pick(blend, clamp8(X.b / na), fb);
            fa = pick(blend, na, fa);
            fractional |= blend;
        }
        std::memcpy(span.r + j, &r, sizeof r);
        std::memcpy(span.g + j, &g, sizeof g);
        std::memcpy(span.b + j, &b, sizeof b);
        std::memcpy(span.a + j, &a, sizeof a);
        store8(span.fr + j, fr);
        store8(span.fg + j, fg);
        store8(span.fb + j, fb);
        store8(span.fa + j, fa);
        std::memcpy(span.fractional + j, &fractional, sizeof fractional);
    }
}

template <bool kAvx2, int32_t... kModes>
inline void display_entry_dispatch(DisplaySpan& span, const uint16_t* src, const uint16_t* mask,
                                   int step, uint32_t opacity, int32_t mode, bool background,
                                   std::integer_sequence<int32_t, kModes...>) {
    (
        [&] {
            if constexpr (blend_mode(kModes).span != SpanKernel::Batched)
                if (mode == kModes)
                    display_entry_in_mode<kAvx2, kModes>(span, src, mask, step, opacity,
                                                         background);
        }(),
        ...);
}

using DisplayEntryKernel = void (*)(DisplaySpan&, const uint16_t*, const uint16_t*, int, uint32_t,
                                    int32_t, bool);

__attribute__((flatten)) void display_entry_baseline(DisplaySpan& span, const uint16_t* src,
                                                     const uint16_t* mask, int step,
                                                     uint32_t opacity, int32_t mode,
                                                     bool background) {
    display_entry_dispatch<false>(span, src, mask, step, opacity, mode, background,
                                  std::make_integer_sequence<int32_t, kHighestBlendCode + 1>());
}

using ColourRowKernel = void (*)(const uint16_t*, uint16_t*, int, uint32_t, int32_t, bool);

__attribute__((flatten)) void colour_row_baseline(const uint16_t* src, uint16_t* dst, int width,
                                                  uint32_t opacity, int32_t mode, bool alpha_lock) {
    merge_colour_row<false>(src, dst, width, opacity, mode, alpha_lock);
}

#if VEL_X86_KERNELS
__attribute__((target("avx2"), flatten)) void to_integers_avx2(int32_t mode, FloatBatch& batch) {
    composite_lanes<true>(mode, batch);
}
__attribute__((target("avx2"), flatten)) void to_fractions_avx2(int32_t mode, FloatBatch& batch) {
    composite_lanes<false>(mode, batch);
}
__attribute__((target("avx2"), flatten)) void colour_row_avx2(const uint16_t* src, uint16_t* dst,
                                                              int width, uint32_t opacity,
                                                              int32_t mode, bool alpha_lock) {
    merge_colour_row<true>(src, dst, width, opacity, mode, alpha_lock);
}
__attribute__((target("avx2"), flatten)) void display_entry_avx2(DisplaySpan& span,
                                                                 const uint16_t* src,
                                                                 const uint16_t* mask, int step,
                                                                 uint32_t opacity, int32_t mode,
                                                                 bool background) {
    display_entry_dispatch<true>(span, src, mask, step, opacity, mode, background,
                                 std::make_integer_sequence<int32_t, kHighestBlendCode + 1>());
}
#endif

struct Kernels {
    BatchKernel to_integers, to_fractions;
    ColourRowKernel colour_row;
    DisplayEntryKernel display_entry;
};

// The kernels of the current level; the reference level has no lane kernels of its own
// (its callers take the per-pixel route) and gets the baseline ones.
const Kernels& kernels() {
    static constexpr Kernels baseline = {to_integers_baseline, to_fractions_baseline,
                                         colour_row_baseline, display_entry_baseline};
#if VEL_X86_KERNELS
    static constexpr Kernels avx2 = {to_integers_avx2, to_fractions_avx2, colour_row_avx2,
                                     display_entry_avx2};
    if (platform::kernel_level() == platform::KernelLevel::Avx2) return avx2;
#endif
    return baseline;
}

}  // namespace

void composite_batch_to_integers(int32_t mode, FloatBatch& batch) {
    kernels().to_integers(mode, batch);
}

void composite_batch_to_fractions(int32_t mode, FloatBatch& batch) {
    kernels().to_fractions(mode, batch);
}

void merge_colour_mode_row(const uint16_t* src, uint16_t* dst, int width, uint32_t opacity,
                           int32_t mode, bool alpha_lock) {
    kernels().colour_row(src, dst, width, opacity, mode, alpha_lock);
}

void composite_display_entry(DisplaySpan& span, const uint16_t* src, const uint16_t* mask, int step,
                             uint32_t opacity, int32_t mode, bool background) {
    kernels().display_entry(span, src, mask, step, opacity, mode, background);
}

}  // namespace vel::compose
