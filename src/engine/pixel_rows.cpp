/*
 * Converts pixel rows between 8-bit RGBA32 or RGB24 and 16-bit RGBA64, and fills rows with one
 * colour. The two directions that matter most each have a scalar reference and an SSE2 kernel that
 * give the same bytes. A dispatcher picks between them on each call from platform::kernel_level().
 * Every kernel takes a pixel count, not a byte count.
 */
#include "engine/pixel_rows.h"

#include <cstring>

#include "platform/cpu.h"

#if VEL_X86_KERNELS
#include <emmintrin.h>
#endif

namespace vel::engine {

void row_rgba32_to_rgba64_reference(uint16_t* dst, const uint8_t* src, size_t count) {
    for (size_t i = 0; i < count; ++i, src += 4, dst += 4) {
        // A pixel with alpha 0 is zeroed entirely. Any other pixel keeps its colours as v << 8, so
        // 0xFF becomes 65280, not 65535.
        if (src[3] == 0) {
            dst[0] = dst[1] = dst[2] = dst[3] = 0;
        } else {
            for (int c = 0; c < 4; ++c) dst[c] = static_cast<uint16_t>(src[c] << 8);
        }
    }
}

// SSE2 is part of the x86-64 baseline. Unpacking a zero byte below each source byte gives
// the 16-bit value v x 256 directly.
void row_rgba32_to_rgba64_baseline(uint16_t* dst, const uint8_t* src, size_t count) {
#if VEL_X86_KERNELS
    const __m128i zero = _mm_setzero_si128();
    // In memory order R, G, B, A, a little-endian 32-bit load puts alpha in the top byte, which
    // this mask isolates.
    const __m128i alpha_bits = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i * 4));
        // All-ones for pixels whose alpha byte is 0.
        const __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(px, alpha_bits), zero);
        // Zeroes the transparent pixels so the unpack yields (0, 0, 0, 0), as the reference does.
        const __m128i kept = _mm_andnot_si128(clear, px);
        // unpacklo widens pixels 0 and 1 and unpackhi pixels 2 and 3. Each store writes 8 values,
        // which is two RGBA64 pixels.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4), _mm_unpacklo_epi8(zero, kept));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i * 4 + 8),
                         _mm_unpackhi_epi8(zero, kept));
    }
    // The 0 to 3 pixels left over go through the reference, so any count works, zero included.
    row_rgba32_to_rgba64_reference(dst + i * 4, src + i * 4, count - i);
#else
    row_rgba32_to_rgba64_reference(dst, src, count);
#endif
}

void row_rgba32_to_rgba64(uint16_t* dst, const uint8_t* src, size_t count) {
    if (platform::kernel_level() == platform::KernelLevel::Reference)
        row_rgba32_to_rgba64_reference(dst, src, count);
    else
        row_rgba32_to_rgba64_baseline(dst, src, count);
}

// Alpha is left alone, and unlike row_rgba32_to_rgba64, transparent pixels keep their colours.
void row_rgba32_colors_to_rgba64(uint16_t* dst, const uint8_t* src, size_t count) {
    for (size_t i = 0; i < count; ++i, src += 4, dst += 4) {
        dst[0] = static_cast<uint16_t>(src[0] << 8);
        dst[1] = static_cast<uint16_t>(src[1] << 8);
        dst[2] = static_cast<uint16_t>(src[2] << 8);
    }
}

void row_rgba32_all_to_rgba64(uint16_t* dst, const uint8_t* src, size_t count) {
    for (size_t i = 0; i < count * 4; ++i) dst[i] = static_cast<uint16_t>(src[i] << 8);
}

// Keeps only the high byte with no rounding, so 0x80FF gives 128 and 0xFFFF gives 255.
void row_rgba64_to_rgba32_reference(uint8_t* dst, const uint16_t* src, size_t count) {
    for (size_t i = 0; i < count * 4; ++i) dst[i] = static_cast<uint8_t>(src[i] >> 8);
}

// High bytes of eight 16-bit values at a time: shift right, then pack with saturation
// (values are at most 255 after the shift, so saturation never changes them).
void row_rgba64_to_rgba32_baseline(uint8_t* dst, const uint16_t* src, size_t count) {
    const size_t values = count * 4;
    size_t i = 0;
#if VEL_X86_KERNELS
    // Each step converts 16 values, which is 4 pixels, and packs two shifted registers into one
    // 16-byte store.
    for (; i + 16 <= values; i += 16) {
        const __m128i lo =
            _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), 8);
        const __m128i hi =
            _mm_srli_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
#endif
    // Handles the leftover values, or the whole row when the SSE2 kernels are not built.
    for (; i < values; ++i) dst[i] = static_cast<uint8_t>(src[i] >> 8);
}

void row_rgba64_to_rgba32(uint8_t* dst, const uint16_t* src, size_t count) {
    if (platform::kernel_level() == platform::KernelLevel::Reference)
        row_rgba64_to_rgba32_reference(dst, src, count);
    else
        row_rgba64_to_rgba32_baseline(dst, src, count);
}

void row_rgba64_to_rgb24(uint8_t* dst, const uint16_t* src, size_t count) {
    // The destination advances 3 bytes per pixel while the source advances 4 values, and alpha is
    // dropped.
    for (size_t i = 0; i < count; ++i, src += 4, dst += 3) {
        dst[0] = static_cast<uint8_t>(src[0] >> 8);
        dst[1] = static_cast<uint8_t>(src[1] >> 8);
        dst[2] = static_cast<uint8_t>(src[2] >> 8);
    }
}

void row_rgba64_alpha_to_rgb24(uint8_t* dst, const uint16_t* src, size_t count) {
    for (size_t i = 0; i < count; ++i, src += 4, dst += 3) {
        const auto a = static_cast<uint8_t>(src[3] >> 8);
        // Writes alpha as a grey level.
        dst[0] = dst[1] = dst[2] = a;
    }
}

void row_fill_rgba64(uint16_t* dst, size_t count, uint16_t r, uint16_t g, uint16_t b, uint16_t a) {
    const uint64_t px =
        uint64_t{r} | (uint64_t{g} << 16) | (uint64_t{b} << 32) | (uint64_t{a} << 48);
    // memcpy stores the 8 bytes in host byte order, so on little-endian machines r lands in dst[0]
    // and a in dst[3].
    for (size_t i = 0; i < count; ++i) std::memcpy(dst + i * 4, &px, 8);
}

}  // namespace vel::engine
