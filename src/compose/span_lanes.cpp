// The display-span kernel in eight-pixel lanes: one display-list entry composited over the
// running composites of a span, exactly as the per-pixel renderer does.
// (Eight-lane vectors pass through internal, inlined helpers only: see lanes_x8.h.)
#pragma GCC diagnostic ignored "-Wpsabi"

#include <cstddef>
#include <utility>

#include "compose/blend.h"
#include "compose/blend_kernels.h"
#include "compose/lanes_x8.h"

namespace vel::compose::kernels {
namespace {

using namespace x8;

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
            const F8 sum = to_lanes(k.r + k.g + k.b);
            // sum / 3 in single precision truncates to the integer quotient: sum < 2^18,
            // so the rounded quotient never reaches the next integer.
            const U8 grey = __builtin_convertvector(sum / 3.0f, U8);
            alpha = pick(k.a > 0, (I8)(((U8)alpha * grey) >> 16), alpha);
        }
        const I8 u = mode == kLayerMask ? zero : (I8)(((U8)alpha * opacity) >> 8);

        I8 r = load8(span.r + j), g = load8(span.g + j), b = load8(span.b + j),
           a = load8(span.a + j);
        F8 fr = load8(span.fr + j), fg = load8(span.fg + j), fb = load8(span.fb + j),
           fa = load8(span.fa + j);
        I8 fractional = load8(span.fractional + j);
        const I8 empty = pick(fractional, ~(I8)(fa != 0.0f), (I8)(a == 0));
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
            r = pick(to_int, pick(empty, empty_start_r, s.r), r);
            g = pick(to_int, pick(empty, empty_start_g, s.g), g);
            b = pick(to_int, pick(empty, empty_start_b, s.b), b);
            a = pick(to_int, pick(empty, empty_start_a, zero + 65535), a);
            fractional = pick(to_int, zero, fractional);
        }
        if (any_lane(blend)) {
            // Accumulators still in integers become fractions first.
            F8 ab = fa;
            Rgb8 Dfrac{fr, fg, fb};
            if (any_lane(blend & ~fractional)) {
                ab = pick(fractional, fa, Math::by_65535(to_lanes(a)));
                Dfrac = select(fractional, Dfrac,
                               Rgb8{Math::by_65280(to_lanes(r)), Math::by_65280(to_lanes(g)),
                                    Math::by_65280(to_lanes(b))});
            }
            const F8 as = Math::by_65535(to_lanes(u));
            const F8 L = Math::by_195840(to_lanes(s.r + s.g + s.b));
            const Composited<F8> result =
                composite_stored(mode, to_lanes(s.r, s.g, s.b), as, Dfrac * ab, ab, L);
            fr = pick(blend, result.colour.r, fr);
            fg = pick(blend, result.colour.g, fg);
            fb = pick(blend, result.colour.b, fb);
            fa = pick(blend, result.alpha, fa);
            fractional |= blend;
        }
        store8(span.r + j, r);
        store8(span.g + j, g);
        store8(span.b + j, b);
        store8(span.a + j, a);
        store8(span.fr + j, fr);
        store8(span.fg + j, fg);
        store8(span.fb + j, fb);
        store8(span.fa + j, fa);
        store8(span.fractional + j, fractional);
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

}  // namespace

__attribute__((flatten)) void display_entry_baseline(DisplaySpan& span, const uint16_t* src,
                                                     const uint16_t* mask, int step,
                                                     uint32_t opacity, int32_t mode,
                                                     bool background) {
    display_entry_dispatch<false>(span, src, mask, step, opacity, mode, background,
                                  std::make_integer_sequence<int32_t, kHighestBlendCode + 1>());
}

#if VEL_X86_KERNELS
__attribute__((target("avx2"), flatten)) void display_entry_avx2(DisplaySpan& span,
                                                                 const uint16_t* src,
                                                                 const uint16_t* mask, int step,
                                                                 uint32_t opacity, int32_t mode,
                                                                 bool background) {
    display_entry_dispatch<true>(span, src, mask, step, opacity, mode, background,
                                 std::make_integer_sequence<int32_t, kHighestBlendCode + 1>());
}
#endif

}  // namespace vel::compose::kernels
