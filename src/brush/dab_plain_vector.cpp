// The plain dab row with AVX2: coverage for eight pixels at a time, then the normal-mode
// blend for two pixels at a time, their eight channels in 32-bit lanes
// (R0 G0 B0 A0 R1 G1 B1 A1) with the per-pixel values spread over each pixel's lanes.
// The arithmetic is the scalar row's, lane by lane.
#include "brush/dab_plain.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

namespace vel::brush {
namespace {

// Functions marked with this are compiled for AVX2 and may run only once g_has_avx2 has confirmed
// that the processor supports it.
#define VEL_AVX2 __attribute__((target("avx2")))

// Divides each unsigned lane by 65535 as (x + (x >> 16) + 1) >> 16. For x = 65535 x 65535 the sum
// is exactly 65535 x 65536, giving 65535, and x = 65535 gives 1.
VEL_AVX2 inline __m256i div65535_v(__m256i x) {
    const __m256i sum =
        _mm256_add_epi32(_mm256_add_epi32(x, _mm256_srli_epi32(x, 16)), _mm256_set1_epi32(1));
    return _mm256_srli_epi32(sum, 16);
}

// Coverage V of eight consecutive pixels starting at j.
VEL_AVX2 inline __m256i coverage8(const PlainConstants& c, const PlainRow& row, int32_t j) {
    __m256i v =
        _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.shape + j)));
    if (row.grit) {
        const __m256i g =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.grit + j)));
        v = _mm256_andnot_si256(_mm256_cmpgt_epi32(g, _mm256_set1_epi32(c.density)), v);
    }
    if (c.scale_alpha)
        v = _mm256_srli_epi32(
            _mm256_mullo_epi32(v, _mm256_set1_epi32(static_cast<int32_t>(c.alpha_factor))), 7);
    // A texture byte of 255 keeps V, and any lower t gives (t x V) >> 8, so t = 128 turns 40000
    // into 20000. The mask below does the same at 16 bits.
    if (row.tex) {
        const __m256i t =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row.tex + j)));
        const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(255), t);
        v = _mm256_blendv_epi8(v, _mm256_srli_epi32(_mm256_mullo_epi32(t, v), 8), below);
    }
    if (row.msk) {
        const __m256i m =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row.msk + j)));
        const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(65535), m);
        v = _mm256_blendv_epi8(v, _mm256_srli_epi32(_mm256_mullo_epi32(m, v), 16), below);
    }
    // Solid dabs give every covered pixel full coverage 65535 and keep uncovered ones at zero.
    if (c.solid) {
        const __m256i zero = _mm256_cmpeq_epi32(v, _mm256_setzero_si256());
        v = _mm256_andnot_si256(zero, _mm256_set1_epi32(65535));
    }
    return v;
}

// The alpha channels of eight pixels (64 bytes at px) as eight 32-bit lanes.
VEL_AVX2 inline __m256i alpha8(const uint16_t* px) {
    // Each pixel is one 64-bit group R G B A, so the 48-bit shift leaves its alpha alone in the
    // group's low 32-bit lane.
    const __m256i a =
        _mm256_srli_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(px)), 48);
    const __m256i b =
        _mm256_srli_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(px + 16)), 48);
    // a: A0 . A1 . | A2 . A3 .   b: A4 . A5 . | A6 . A7 .
    const __m256i lo = _mm256_shuffle_epi32(a, _MM_SHUFFLE(3, 3, 2, 0));  // A0 A1 . . | A2 A3 . .
    const __m256i hi = _mm256_shuffle_epi32(b, _MM_SHUFFLE(2, 0, 3, 3));  // . . A4 A5 | . . A6 A7
    // The shuffles and the blend cannot cross 128-bit halves and leave A0 A1 A4 A5 | A2 A3 A6 A7;
    // swapping the middle 64-bit groups restores A0..A7.
    const __m256i mixed = _mm256_blend_epi32(lo, hi, 0xcc);
    return _mm256_permute4x64_epi64(mixed, _MM_SHUFFLE(3, 1, 2, 0));
}

// Per-pixel values of eight pixels, one pixel per lane.
struct Eight {
    // k is the effective source alpha V x As / 65535 and na the resulting alpha; the other integer
    // fields are all-ones lane masks.
    __m256i k, na, empty, write_alpha, painted;
    __m256d reciprocal_lo, reciprocal_hi;  // 65535 / nA of pixels 0-3 and 4-7
};

VEL_AVX2 inline Eight per_pixel(const PlainConstants& c, const uint16_t* px, __m256i v) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones16 = _mm256_set1_epi32(65535);
    const __m256i as = _mm256_set1_epi32(static_cast<int32_t>(c.s[3]));
    const __m256i ad = alpha8(px);
    Eight e;
    const __m256i vas = _mm256_mullo_epi32(v, as);
    e.k = div65535_v(vas);
    // Over-compositing alpha is nA = (65535 - Ad) x k / 65535 + Ad, so Ad = k = 32768 gives 16383
    // + 32768 = 49151.
    const __m256i na_over =
        _mm256_add_epi32(div65535_v(_mm256_mullo_epi32(_mm256_sub_epi32(ones16, ad), e.k)), ad);
    // A transparent destination takes the source colour and alpha (V x As) >> 16.
    e.empty = _mm256_cmpeq_epi32(ad, zero);
    e.na = _mm256_blendv_epi8(na_over, _mm256_srli_epi32(vas, 16), e.empty);
    const __m256d scale = _mm256_set1_pd(65535.0);
    // Lanes with nA = 0 (transparent destinations) give infinities that are never used.
    e.reciprocal_lo = _mm256_div_pd(scale, _mm256_cvtepi32_pd(_mm256_castsi256_si128(na_over)));
    e.reciprocal_hi =
        _mm256_div_pd(scale, _mm256_cvtepi32_pd(_mm256_extracti128_si256(na_over, 1)));
    e.painted = _mm256_cmpgt_epi32(v, zero);
    e.write_alpha = c.write_alpha ? e.painted : zero;
    // Blob painting withholds the alpha write where Ad or nA is below 0x2000, which covers every
    // transparent destination.
    if (c.write_alpha && c.blob) {
        const __m256i floor = _mm256_set1_epi32(0x2000);
        const __m256i low =
            _mm256_or_si256(_mm256_cmpgt_epi32(floor, ad), _mm256_cmpgt_epi32(floor, e.na));
        e.write_alpha = _mm256_andnot_si256(low, e.write_alpha);
    }
    return e;
}

// Blends pixels 2p and 2p + 1 of an eight-pixel block at px.
template <int kPair>
VEL_AVX2 inline void blend_pair(const PlainConstants& c, uint16_t* px, const Eight& e) {
    constexpr int a = 2 * kPair, b = 2 * kPair + 1;
    // Copies pixel a's per-pixel value into lanes 0-3 and pixel b's into lanes 4-7.
    const __m256i spread = _mm256_setr_epi32(a, a, a, a, b, b, b, b);
    const __m256i ones16 = _mm256_set1_epi32(65535);
    const __m256i alpha_lanes = _mm256_setr_epi32(0, 0, 0, -1, 0, 0, 0, -1);
    const __m256i s = _mm256_setr_epi32(static_cast<int32_t>(c.s[0]), static_cast<int32_t>(c.s[1]),
                                        static_cast<int32_t>(c.s[2]), static_cast<int32_t>(c.s[3]),
                                        static_cast<int32_t>(c.s[0]), static_cast<int32_t>(c.s[1]),
                                        static_cast<int32_t>(c.s[2]), static_cast<int32_t>(c.s[3]));
    uint16_t* at = px + 8 * kPair;
    const __m256i p = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    // Shuffle 0xff copies each pixel's alpha, element 3 of its 128-bit half, to all four of its
    // lanes.
    const __m256i ad = _mm256_shuffle_epi32(p, 0xff);
    const __m256i k = _mm256_permutevar8x32_epi32(e.k, spread);
    // This premultiplies the destination, and then t = dp x (65535 - k) / 65535 + (k x S) >> 16 is
    // the premultiplied over result.
    const __m256i dp = _mm256_srli_epi32(_mm256_mullo_epi32(p, ad), 16);
    const __m256i t =
        _mm256_add_epi32(div65535_v(_mm256_mullo_epi32(dp, _mm256_sub_epi32(ones16, k))),
                         _mm256_srli_epi32(_mm256_mullo_epi32(k, s), 16));
    const __m256d rec = kPair < 2 ? e.reciprocal_lo : e.reciprocal_hi;
    // A permute immediate of i x 0x55 repeats selector i in every field, broadcasting one pixel's
    // reciprocal. Pair 3 has a = 6, so 0xaa takes element 2 of reciprocal_hi.
    constexpr int ra = (a % 4) * 0x55, rb = (b % 4) * 0x55;
    // Multiplying by 65535 / nA removes the premultiplication, and the lift lets a product that
    // rounding left just below a whole number truncate to that number.
    const __m256d lift = _mm256_set1_pd(1e-7);
    const __m128i q_lo = _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(t)),
                                    _mm256_permute4x64_pd(rec, ra)),
                      lift));
    const __m128i q_hi = _mm256_cvttpd_epi32(
        _mm256_add_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm256_extracti128_si256(t, 1)),
                                    _mm256_permute4x64_pd(rec, rb)),
                      lift));
    const __m256i q = _mm256_set_m128i(q_hi, q_lo);
    // Transparent destinations take the source colour, which discards the lanes computed from
    // infinite reciprocals.
    const __m256i colour = _mm256_blendv_epi8(q, s, _mm256_permutevar8x32_epi32(e.empty, spread));
    const __m256i alpha_value =
        c.level ? _mm256_set1_epi32(c.level_value) : _mm256_permutevar8x32_epi32(e.na, spread);
    const __m256i result = _mm256_blendv_epi8(colour, alpha_value, alpha_lanes);
    // Alpha lanes change only where write_alpha holds, and colour lanes only when write_color is
    // set and the pixel is painted; every other lane keeps its loaded value.
    __m256i write =
        _mm256_and_si256(alpha_lanes, _mm256_permutevar8x32_epi32(e.write_alpha, spread));
    if (c.write_color)
        write = _mm256_or_si256(write, _mm256_andnot_si256(alpha_lanes, _mm256_permutevar8x32_epi32(
                                                                            e.painted, spread)));
    const __m256i out = _mm256_blendv_epi8(p, result, write);
    // packus saturates to 0..65535 within each 128-bit half, and selector 0x08 joins the two low
    // 64-bit groups so the low 16 bytes hold both pixels.
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(out, out), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm256_castsi256_si128(packed));
}

VEL_AVX2 void row_avx2(const PlainConstants& c, const PlainRow& row) {
    int32_t j = 0;
    for (; j + 8 <= row.n; j += 8) {
        const __m256i v = coverage8(c, row, j);
        if (_mm256_testz_si256(v, v)) continue;
        uint16_t* px = row.px + static_cast<size_t>(j) * 4;
        const Eight e = per_pixel(c, px, v);
        blend_pair<0>(c, px, e);
        blend_pair<1>(c, px, e);
        blend_pair<2>(c, px, e);
        blend_pair<3>(c, px, e);
    }
    if (j < row.n) {
        // Pointers advance by j pixels (4j channels for px), while absent grit, texture and mask
        // planes stay null so the scalar row still skips them.
        PlainRow tail = row;
        tail.px += static_cast<size_t>(j) * 4;
        tail.shape += j;
        if (tail.grit) tail.grit += j;
        if (tail.tex) tail.tex += j;
        if (tail.msk) tail.msk += j;
        tail.n = row.n - j;
        plain_row_scalar(c, tail);
    }
}

const bool g_has_avx2 = __builtin_cpu_supports("avx2");

}  // namespace

// Returns true only when it painted the row; without AVX2, or with cols set, it returns false and
// leaves the row untouched.
bool plain_row_vector(const PlainConstants& c, const PlainRow& row) {
    if (!g_has_avx2 || row.cols) return false;
    row_avx2(c, row);
    return true;
}

}  // namespace vel::brush

#else

namespace vel::brush {
bool plain_row_vector(const PlainConstants&, const PlainRow&) {
    return false;
}
}  // namespace vel::brush

#endif
