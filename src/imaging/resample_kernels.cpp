// The passes of the separable resampler as the driver runs them: at the baseline kernel
// level and above, SSE2 versions (part of the x86-64 baseline) where they pay; the scalar
// reference elsewhere and at the reference level. Both compute the same integer sums in the same
// width, so their results are identical; tests/imaging/resample_test.cpp checks that on random
// data.
#include <algorithm>
#include <cstring>

#include "imaging/resample_internal.h"
#include "platform/cpu.h"

#if VEL_X86_KERNELS
#include <emmintrin.h>
#endif

namespace vel::imaging::detail {

#if VEL_X86_KERNELS
namespace {

// Two adjacent 16-bit weights as one 32-bit lane, repeated: the multiplier of _mm_madd_epi16
// for interleaved (tap k, tap k + 1) value pairs.
inline __m128i weight_pair(const int16_t* w) {
    int32_t pair;
    std::memcpy(&pair, w, sizeof pair);
    return _mm_set1_epi32(pair);
}

inline __m128i weight_single(int16_t w) {
    return _mm_set1_epi32(uint16_t(w));
}

// Sum over taps of weight x pixel for one 4-byte output pixel: four 32-bit sums R, G, B, A.
inline __m128i dot_rgba(const uint8_t* s, const int16_t* wt, int taps) {
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    int k = 0;
    for (; k + 4 <= taps; k += 4) {
        // p0 p1 p2 p3 -> bytes (p0, p1) and (p2, p3) interleaved channel by channel.
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k * 4));
        const __m128i next = _mm_srli_si128(px, 4);
        const __m128i pairs =
            _mm_unpacklo_epi64(_mm_unpacklo_epi8(px, next), _mm_unpackhi_epi8(px, next));
        acc =
            _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), weight_pair(wt + k)));
        acc = _mm_add_epi32(
            acc, _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), weight_pair(wt + k + 2)));
    }
    for (; k + 2 <= taps; k += 2) {
        const __m128i px = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k * 4));
        const __m128i pairs = _mm_unpacklo_epi8(px, _mm_srli_si128(px, 4));
        acc =
            _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), weight_pair(wt + k)));
    }
    if (k < taps) {
        int32_t one;
        std::memcpy(&one, s + k * 4, sizeof one);
        const __m128i px =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(one), zero), zero);
        acc = _mm_add_epi32(acc, _mm_madd_epi16(px, weight_single(wt[k])));
    }
    return acc;
}

// The same for one 3-byte output pixel: sums R, G, B and a fourth lane to be ignored. The
// loads take whole 4- or 16-byte blocks, reading up to 4 bytes past the window's last pixel:
// callers use it only where two more source pixels follow the window.
inline __m128i dot_rgb(const uint8_t* s, const int16_t* wt, int taps) {
    const __m128i zero = _mm_setzero_si128();
    __m128i acc = zero;
    int k = 0;
    for (; k + 4 <= taps; k += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k * 3));
        const __m128i far = _mm_srli_si128(px, 6);  // from pixel k + 2 on
        const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi8(px, _mm_srli_si128(px, 3)),
                                                 _mm_unpacklo_epi8(far, _mm_srli_si128(far, 3)));
        acc =
            _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), weight_pair(wt + k)));
        acc = _mm_add_epi32(
            acc, _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), weight_pair(wt + k + 2)));
    }
    for (; k + 2 <= taps; k += 2) {
        const __m128i px = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k * 3));
        const __m128i pairs = _mm_unpacklo_epi8(px, _mm_srli_si128(px, 3));
        acc =
            _mm_add_epi32(acc, _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), weight_pair(wt + k)));
    }
    if (k < taps) {
        int32_t one;
        std::memcpy(&one, s + k * 3, sizeof one);
        const __m128i px =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(one), zero), zero);
        acc = _mm_add_epi32(acc, _mm_madd_epi16(px, weight_single(wt[k])));
    }
    return acc;
}

// The same for one 8-byte output pixel (eight one-byte channels): sums of channels 0..3 in
// *low and 4..7 in *high. Loads stay inside the window.
inline void dot_eight(const uint8_t* s, const int16_t* wt, int taps, __m128i* low, __m128i* high) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = zero, hi = zero;
    int k = 0;
    for (; k + 2 <= taps; k += 2) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k * 8));
        const __m128i a = _mm_unpacklo_epi8(px, zero);  // pixel k, channels 0..7
        const __m128i b = _mm_unpackhi_epi8(px, zero);  // pixel k + 1
        const __m128i w = weight_pair(wt + k);
        lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, b), w));
        hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, b), w));
    }
    if (k < taps) {
        const __m128i a =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + k * 8)), zero);
        const __m128i w = weight_single(wt[k]);
        lo = _mm_add_epi32(lo, _mm_madd_epi16(_mm_unpacklo_epi16(a, zero), w));
        hi = _mm_add_epi32(hi, _mm_madd_epi16(_mm_unpackhi_epi16(a, zero), w));
    }
    *low = lo;
    *high = hi;
}

// The first output index from which on the 3-byte fast path may not be used: its window
// (or a later one, the windows only move right) has fewer than two source pixels after it.
int rgb_fast_end(const AxisWeights& w) {
    int o = w.out_size;
    while (o > 0 && w.start[o - 1] + w.taps + 2 > w.in_size) --o;
    return o;
}

// (acc + round) >> shift for four 32-bit sums.
inline __m128i round_shift(__m128i acc, int shift) {
    const __m128i round = _mm_set1_epi32(shift > 0 ? (1 << (shift - 1)) : 0);
    return _mm_sra_epi32(_mm_add_epi32(acc, round), _mm_cvtsi32_si128(shift));
}

void horizontal_to_mid_rgba_baseline(const uint8_t* src, int16_t* dst, const AxisWeights& w) {
    const int taps = w.taps, shift = w.bits - kMidBits;
    const __m128i lo = _mm_setzero_si128(), hi = _mm_set1_epi16(kMidMax);
    for (int o = 0; o < w.out_size; ++o) {
        const __m128i acc =
            dot_rgba(src + size_t(w.start[o]) * 4, w.weights.data() + size_t(o) * taps, taps);
        __m128i v = _mm_packs_epi32(round_shift(acc, shift), lo);
        v = _mm_min_epi16(_mm_max_epi16(v, lo), hi);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + size_t(o) * 4), v);
    }
}

void horizontal_to_bytes_rgba_baseline(const uint8_t* src, uint8_t* dst, const AxisWeights& w) {
    const int taps = w.taps;
    for (int o = 0; o < w.out_size; ++o) {
        const __m128i acc =
            dot_rgba(src + size_t(w.start[o]) * 4, w.weights.data() + size_t(o) * taps, taps);
        const __m128i v = _mm_packs_epi32(round_shift(acc, w.bits), _mm_setzero_si128());
        const int32_t px = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
        std::memcpy(dst + size_t(o) * 4, &px, sizeof px);
    }
}

void horizontal_to_mid_rgb_baseline(const uint8_t* src, int16_t* dst, const AxisWeights& w) {
    const int taps = w.taps, shift = w.bits - kMidBits, fast_end = rgb_fast_end(w);
    const __m128i lo = _mm_setzero_si128(), hi = _mm_set1_epi16(kMidMax);
    for (int o = 0; o < fast_end; ++o) {
        const __m128i acc =
            dot_rgb(src + size_t(w.start[o]) * 3, w.weights.data() + size_t(o) * taps, taps);
        __m128i v = _mm_packs_epi32(round_shift(acc, shift), lo);
        v = _mm_min_epi16(_mm_max_epi16(v, lo), hi);
        // Where another output follows, four values are stored: the fourth lands on the
        // next output's first value, which is written right after. The last output stores
        // exactly three.
        if (o + 1 < w.out_size) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + size_t(o) * 3), v);
        } else {
            int16_t out[8];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
            std::memcpy(dst + size_t(o) * 3, out, 3 * sizeof(int16_t));
        }
    }
    // The few outputs at the right edge go through the reference.
    horizontal_to_mid_reference(src, dst, 3, w, fast_end);
}

void horizontal_to_bytes_rgb_baseline(const uint8_t* src, uint8_t* dst, const AxisWeights& w) {
    const int taps = w.taps, fast_end = rgb_fast_end(w);
    for (int o = 0; o < fast_end; ++o) {
        const __m128i acc =
            dot_rgb(src + size_t(w.start[o]) * 3, w.weights.data() + size_t(o) * taps, taps);
        const __m128i v = _mm_packs_epi32(round_shift(acc, w.bits), _mm_setzero_si128());
        const int32_t px = _mm_cvtsi128_si32(_mm_packus_epi16(v, v));
        std::memcpy(dst + size_t(o) * 3, &px, 3);
    }
    horizontal_to_bytes_reference(src, dst, 3, w, fast_end);
}

void horizontal_to_mid_eight_baseline(const uint8_t* src, int16_t* dst, const AxisWeights& w) {
    const int taps = w.taps, shift = w.bits - kMidBits;
    const __m128i lo = _mm_setzero_si128(), hi = _mm_set1_epi16(kMidMax);
    for (int o = 0; o < w.out_size; ++o) {
        __m128i a, b;
        dot_eight(src + size_t(w.start[o]) * 8, w.weights.data() + size_t(o) * taps, taps, &a, &b);
        __m128i v = _mm_packs_epi32(round_shift(a, shift), round_shift(b, shift));
        v = _mm_min_epi16(_mm_max_epi16(v, lo), hi);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + size_t(o) * 8), v);
    }
}

void horizontal_to_bytes_eight_baseline(const uint8_t* src, uint8_t* dst, const AxisWeights& w) {
    const int taps = w.taps;
    for (int o = 0; o < w.out_size; ++o) {
        __m128i a, b;
        dot_eight(src + size_t(w.start[o]) * 8, w.weights.data() + size_t(o) * taps, taps, &a, &b);
        const __m128i v = _mm_packs_epi32(round_shift(a, w.bits), round_shift(b, w.bits));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + size_t(o) * 8), _mm_packus_epi16(v, v));
    }
}

bool reference_level() {
    return platform::kernel_level() == platform::KernelLevel::Reference;
}

}  // namespace
#endif

void horizontal_to_mid(const uint8_t* src, int16_t* dst, int channels, const AxisWeights& w) {
#if VEL_X86_KERNELS
    if (reference_level()) return horizontal_to_mid_reference(src, dst, channels, w);
    if (channels == 4) return horizontal_to_mid_rgba_baseline(src, dst, w);
    if (channels == 3) return horizontal_to_mid_rgb_baseline(src, dst, w);
    if (channels == 8) return horizontal_to_mid_eight_baseline(src, dst, w);
#endif
    horizontal_to_mid_reference(src, dst, channels, w);
}

void horizontal_to_bytes(const uint8_t* src, uint8_t* dst, int channels, const AxisWeights& w) {
#if VEL_X86_KERNELS
    if (reference_level()) return horizontal_to_bytes_reference(src, dst, channels, w);
    if (channels == 4) return horizontal_to_bytes_rgba_baseline(src, dst, w);
    if (channels == 3) return horizontal_to_bytes_rgb_baseline(src, dst, w);
    if (channels == 8) return horizontal_to_bytes_eight_baseline(src, dst, w);
#endif
    horizontal_to_bytes_reference(src, dst, channels, w);
}

void vertical_to_bytes(const int16_t* const* rows, const int16_t* weights, int taps, int bits,
                       uint8_t* dst, size_t count) {
#if VEL_X86_KERNELS
    if (reference_level())
        return vertical_to_bytes_reference(rows, weights, taps, bits, dst, count);
    const int shift = bits + kMidBits;
    const __m128i zero = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        __m128i a0 = zero, a1 = zero, a2 = zero, a3 = zero;
        int k = 0;
        for (; k + 2 <= taps; k += 2) {
            const __m128i w = weight_pair(weights + k);
            const int16_t* r0 = rows[k] + i;
            const int16_t* r1 = rows[k + 1] + i;
            const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0));
            const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 8));
            const __m128i y0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1));
            const __m128i y1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r1 + 8));
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(x0, y0), w));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(x0, y0), w));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(x1, y1), w));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(x1, y1), w));
        }
        if (k < taps) {
            const __m128i w = weight_single(weights[k]);
            const int16_t* r0 = rows[k] + i;
            const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0));
            const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r0 + 8));
            a0 = _mm_add_epi32(a0, _mm_madd_epi16(_mm_unpacklo_epi16(x0, zero), w));
            a1 = _mm_add_epi32(a1, _mm_madd_epi16(_mm_unpackhi_epi16(x0, zero), w));
            a2 = _mm_add_epi32(a2, _mm_madd_epi16(_mm_unpacklo_epi16(x1, zero), w));
            a3 = _mm_add_epi32(a3, _mm_madd_epi16(_mm_unpackhi_epi16(x1, zero), w));
        }
        // Saturating packs clamp to 0..255 exactly as the scalar clamp does.
        const __m128i lo = _mm_packs_epi32(round_shift(a0, shift), round_shift(a1, shift));
        const __m128i hi = _mm_packs_epi32(round_shift(a2, shift), round_shift(a3, shift));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    // The last values (fewer than 16) one by one, as the reference does.
    const int64_t round = int64_t{1} << (shift - 1);
    for (; i < count; ++i) {
        int32_t acc = 0;
        for (int k = 0; k < taps; ++k) acc += int32_t{weights[k]} * rows[k][i];
        dst[i] = static_cast<uint8_t>(std::clamp<int64_t>((acc + round) >> shift, 0, 255));
    }
#else
    vertical_to_bytes_reference(rows, weights, taps, bits, dst, count);
#endif
}

}  // namespace vel::imaging::detail
