// Eight-lane vectors through the compiler's vector extensions: the same source compiles
// to SSE2 for the baseline and to AVX2 for the clone chosen on capable machines. Every
// operation is lane-wise IEEE single precision, exactly as in the scalar reference.
// The eight-lane helpers are internal and inlined, so the note about the ABI of 32-byte
// vector arguments does not concern any interface.
#pragma GCC diagnostic ignored "-Wpsabi"

#include "compose/blend_batch.h"

#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <utility>

#include "compose/blend.h"
#include "compose/blend_formulas.h"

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
inline F8 sqrt8(F8 x) {
    for (int i = 0; i < 8; ++i) x[i] = std::sqrt(x[i]);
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
        const F8 as = load8(b.su + i) / 65535.0f;
        const Rgb8 S{load8(b.sr + i) * as / 65280.0f, load8(b.sg + i) * as / 65280.0f,
                     load8(b.sb + i) * as / 65280.0f};
        F8 ab;
        Rgb8 D;
        if constexpr (kIntegers) {
            ab = load8(b.da + i) / 65535.0f;
            D = {load8(b.dr + i) * ab / 65280.0f, load8(b.dg + i) * ab / 65280.0f,
                 load8(b.db + i) * ab / 65280.0f};
        } else {
            ab = load8(b.da + i);
            D = {load8(b.dr + i) * ab, load8(b.dg + i) * ab, load8(b.db + i) * ab};
        }
        const F8 L = load8(b.ssum + i) / 195840.0f;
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

inline bool any_lane(const I8& m) {
    int32_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= m[i];
    return bits != 0;
}
inline I8 pick_int(const I8& m, const I8& x, const I8& y) {
    return m ? x : y;
}

// A merge row for the colour modes (0..20) without a layer mask, eight pixels at a time,
// every stage in vector lanes: the skip and the empty-destination copy become lane
// selections around the single-precision composite.
template <bool kAvx2, int32_t kMode>
inline void merge_colour_row_in_mode(const uint16_t* src, uint16_t* dst, int width,
                                     uint32_t opacity, bool alpha_lock) {
    constexpr int32_t mode = kMode;
    const bool clears = mode == 17 || mode == 18 || mode == 19;
    const I8 zero = {};
    int i = 0;
    for (; i + 8 <= width; i += 8) {
        Pixels8 s;
        if constexpr (kAvx2)
            s = load_pixels_avx2(src + 4 * i);
        else
            s = load_pixels(src + 4 * i);
        const I8 keep = s.a == 0;
        if (!any_lane(~keep)) continue;
        Pixels8 d;
        if constexpr (kAvx2)
            d = load_pixels_avx2(dst + 4 * i);
        else
            d = load_pixels(dst + 4 * i);
        const I8 u = (I8)(((U8)s.a * opacity) >> 8);
        const I8 empty = d.a == 0;
        Pixels8 out;
        if (clears)
            out = {zero, zero, zero, d.a};  // an empty destination stays (0, 0, 0, 0)
        else
            out = {s.r, s.g, s.b, alpha_lock ? d.a : u};
        if (any_lane(~(keep | empty))) {
            const F8 as = __builtin_convertvector(u, F8) / 65535.0f;
            const Rgb8 S{__builtin_convertvector(s.r, F8) * as / 65280.0f,
                         __builtin_convertvector(s.g, F8) * as / 65280.0f,
                         __builtin_convertvector(s.b, F8) * as / 65280.0f};
            const F8 ab = __builtin_convertvector(d.a, F8) / 65535.0f;
            const Rgb8 D{__builtin_convertvector(d.r, F8) * ab / 65280.0f,
                         __builtin_convertvector(d.g, F8) * ab / 65280.0f,
                         __builtin_convertvector(d.b, F8) * ab / 65280.0f};
            const F8 L = __builtin_convertvector(s.r + s.g + s.b, F8) / 195840.0f;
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
        if constexpr (kAvx2)
            store_pixels_avx2(dst + 4 * i, out);
        else
            store_pixels(dst + 4 * i, out);
    }
    for (; i < width; ++i) {
        PreparedSource p;
        if (prepare_source(src + 4 * i, opacity, mode, nullptr, p))
            blend_prepared(p, dst + 4 * i, alpha_lock);
    }
}

// One loop per mode, so that each loop holds only its own formula.
template <bool kAvx2, int32_t... kModes>
inline void merge_colour_row_dispatch(const uint16_t* src, uint16_t* dst, int width,
                                      uint32_t opacity, int32_t mode, bool alpha_lock,
                                      std::integer_sequence<int32_t, kModes...>) {
    ((mode == kModes ? merge_colour_row_in_mode<kAvx2, kModes>(src, dst, width, opacity, alpha_lock)
                     : void()),
     ...);
}

template <bool kAvx2>
inline void merge_colour_row(const uint16_t* src, uint16_t* dst, int width, uint32_t opacity,
                             int32_t mode, bool alpha_lock) {
    merge_colour_row_dispatch<kAvx2>(src, dst, width, opacity, mode, alpha_lock,
                                     std::make_integer_sequence<int32_t, kUnnamed + 1>());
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
__attribute__((target("avx2"), flatten)) void to_integers_avx2(int32_t mode, FloatBatch& batch) {
    composite_lanes<true>(mode, batch);
}
__attribute__((target("avx2"), flatten)) void to_fractions_avx2(int32_t mode, FloatBatch& batch) {
    composite_lanes<false>(mode, batch);
}

using ColourRowKernel = void (*)(const uint16_t*, uint16_t*, int, uint32_t, int32_t, bool);

__attribute__((flatten)) void colour_row_baseline(const uint16_t* src, uint16_t* dst, int width,
                                                  uint32_t opacity, int32_t mode, bool alpha_lock) {
    merge_colour_row<false>(src, dst, width, opacity, mode, alpha_lock);
}
__attribute__((target("avx2"), flatten)) void colour_row_avx2(const uint16_t* src, uint16_t* dst,
                                                              int width, uint32_t opacity,
                                                              int32_t mode, bool alpha_lock) {
    merge_colour_row<true>(src, dst, width, opacity, mode, alpha_lock);
}

struct Kernels {
    BatchKernel to_integers, to_fractions;
    ColourRowKernel colour_row;
};

Kernels choose(bool allow_avx2) {
    if (allow_avx2 && __builtin_cpu_supports("avx2"))
        return {to_integers_avx2, to_fractions_avx2, colour_row_avx2};
    return {to_integers_baseline, to_fractions_baseline, colour_row_baseline};
}

Kernels& kernels() {
    static Kernels chosen = choose(true);
    return chosen;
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

bool use_wide_batch_kernels(bool allow) {
    kernels() = choose(allow);
    return kernels().to_integers == to_integers_avx2;
}

}  // namespace vel::compose
