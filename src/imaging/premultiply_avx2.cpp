// AVX2 premultiply and unpremultiply, eight pixels at a time. Groups whose alphas are all 0
// or 255 are skipped after one compare.
//
// Premultiply: the 16-bit product x = a (c + 1) (at most 65024 for the pixels worked on)
// divided by 255 with (x + 1 + (x >> 8)) >> 8, which is floor(x / 255) for every such x.
// The defined double expression a / 255 x (c + 1) rounds one below that floor in a few
// cases where x is an exact multiple of 255, so those lanes (found by q x 255 = x) take the
// value from the table instead.
//
// Unpremultiply: the defined value min(255, trunc(c x 255.0 / a)) is floor(c x 255 / a)
// clamped. In single precision c x 255 (at most 65025) and a are exact and the quotient is
// correctly rounded; a quotient that is not a whole number lies at least 1 / a (above
// 1 / 255) from the next one, far more than a float's rounding step below 256, so the
// truncated float quotient is that floor too, for every (a, c).
#include "imaging/premultiply_internal.h"
#include "platform/cpu.h"

#if VEL_X86_KERNELS
#include <immintrin.h>

#include <cstring>

#define VEL_AVX2 __attribute__((target("avx2")))

namespace vel::imaging::premultiply_detail {
namespace {

// Per 128-bit lane: each pixel's alpha byte repeated into its four bytes.
VEL_AVX2 inline __m256i alpha_spread(__m256i v) {
    const __m256i idx = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15,
                                         3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    return _mm256_shuffle_epi8(v, idx);
}

// Bytes to keep: alpha bytes, and every byte of a pixel with alpha 0 or 255.
VEL_AVX2 inline __m256i kept_bytes(__m256i alpha) {
    const __m256i alpha_pos = _mm256_set1_epi32(int32_t(0xFF000000u));
    const __m256i clear = _mm256_cmpeq_epi8(alpha, _mm256_setzero_si256());
    const __m256i opaque = _mm256_cmpeq_epi8(alpha, _mm256_set1_epi8(-1));
    return _mm256_or_si256(alpha_pos, _mm256_or_si256(clear, opaque));
}

void tail(const uint8_t* table, uint8_t* px, size_t count) {
    for (size_t i = 0; i < count; ++i, px += 4) {
        const uint32_t a = px[3];
        if (a == 0 || a == 255) continue;
        const uint8_t* row = table + a * 256;
        px[0] = row[px[0]];
        px[1] = row[px[1]];
        px[2] = row[px[2]];
    }
}

}  // namespace

VEL_AVX2 void premultiply_avx2(uint8_t* px, size_t count) noexcept {
    const uint8_t* table = premultiply_table();
    const __m256i zero = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi16(1);
    const __m256i k255 = _mm256_set1_epi16(255);
    size_t i = 0;
    for (; i + 8 <= count; i += 8, px += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px));
        const __m256i alpha = alpha_spread(v);
        const __m256i keep = kept_bytes(alpha);
        if (_mm256_movemask_epi8(keep) == -1) continue;
        __m256i q[2], exact[2];
        for (int half = 0; half < 2; ++half) {
            const __m256i c = half ? _mm256_unpackhi_epi8(v, zero) : _mm256_unpacklo_epi8(v, zero);
            const __m256i a = half ? _mm256_unpackhi_epi8(alpha, zero) : _mm256_unpacklo_epi8(alpha, zero);
            const __m256i x = _mm256_mullo_epi16(a, _mm256_add_epi16(c, one));
            const __m256i t = _mm256_add_epi16(_mm256_add_epi16(x, one), _mm256_srli_epi16(x, 8));
            q[half] = _mm256_srli_epi16(t, 8);
            exact[half] = _mm256_cmpeq_epi16(_mm256_mullo_epi16(q[half], k255), x);
        }
        const __m256i result = _mm256_packus_epi16(q[0], q[1]);
        const __m256i out = _mm256_blendv_epi8(result, v, keep);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), out);
        // Lanes on an exact multiple: the table holds the defined (double) value.
        uint32_t fix = uint32_t(_mm256_movemask_epi8(_mm256_packs_epi16(exact[0], exact[1]))) &
                       ~uint32_t(_mm256_movemask_epi8(keep));
        if (fix) {
            uint8_t orig[32];
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(orig), v);
            for (; fix; fix &= fix - 1) {
                const int b = __builtin_ctz(fix);
                px[b] = table[size_t(orig[b | 3]) * 256 + orig[b]];
            }
        }
    }
    tail(table, px, count - i);
}

namespace {
// Two pixels' bytes (8) as floats.
VEL_AVX2 inline __m256 bytes_to_floats(__m128i eight) {
    return _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(eight));
}
}  // namespace

VEL_AVX2 void unpremultiply_avx2(uint8_t* px, size_t count) noexcept {
    const uint8_t* table = unpremultiply_table();
    const __m256 k255 = _mm256_set1_ps(255.0f);
    const __m256i max255 = _mm256_set1_epi32(255);
    size_t i = 0;
    for (; i + 8 <= count; i += 8, px += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px));
        const __m256i alpha = alpha_spread(v);
        const __m256i keep = kept_bytes(alpha);
        if (_mm256_movemask_epi8(keep) == -1) continue;
        // Two pixels (eight bytes) at a time; kept lanes (alpha 0 among them, whose division
        // gives infinity) are replaced by the original bytes at the end.
        __m256i q[4];
        for (int k = 0; k < 4; ++k) {
            const int half = k >> 1;
            const __m128i c16 = half ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v);
            const __m128i a16 =
                half ? _mm256_extracti128_si256(alpha, 1) : _mm256_castsi256_si128(alpha);
            const __m128i c8 = (k & 1) ? _mm_unpackhi_epi64(c16, c16) : c16;
            const __m128i a8 = (k & 1) ? _mm_unpackhi_epi64(a16, a16) : a16;
            const __m256 quotient =
                _mm256_div_ps(_mm256_mul_ps(bytes_to_floats(c8), k255), bytes_to_floats(a8));
            q[k] = _mm256_min_epi32(_mm256_cvttps_epi32(quotient), max255);
        }
        // Back to bytes in pixel order: the packs work per 128-bit lane.
        const __m256i w01 = _mm256_permute4x64_epi64(_mm256_packus_epi32(q[0], q[1]), 0xD8);
        const __m256i w23 = _mm256_permute4x64_epi64(_mm256_packus_epi32(q[2], q[3]), 0xD8);
        const __m256i result = _mm256_permute4x64_epi64(_mm256_packus_epi16(w01, w23), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(px), _mm256_blendv_epi8(result, v, keep));
    }
    tail(table, px, count - i);
}

}  // namespace vel::imaging::premultiply_detail

#endif  // VEL_X86_KERNELS
