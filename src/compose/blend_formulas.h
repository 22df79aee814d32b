// The single-precision compositing formulas of the colour modes, written once for any
// lane type (lanes.h): float, one pixel, for the scalar reference, or an eight-pixel
// vector in the kernels. Every operation is written in the order it is evaluated, so
// each lane of a vector evaluates exactly the same sequence of IEEE operations as the
// scalar reference and the results agree to the bit. The build keeps -ffp-contract=off:
// no multiply-add fusion may change the rounding.
//
// Inputs: premultiplied source S' and destination D' per colour channel, the source and
// destination alphas as (0..1) and ab (0..1), and the source lightness L (texturize).
// Output: the premultiplied result X per channel (for the texturize modes an
// unpremultiplied colour) and the result alpha a, both still to be clamped.
#pragma once

#include <cstdint>

#include "compose/blend_modes.h"
#include "compose/lanes.h"

namespace vel::compose {

// Source lightness of the texturize modes, 0..1, from the integer colour.
inline float source_lightness(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<float>(r + g + b) / 195840.0f;
}

// Stage 5: returns X and sets a. `mode` is the blend-stage mode (0..40). V holds the
// three colour channels (Rgb<A>), A one value per pixel (float for the reference).
template <class V, class A>
inline V composite(int32_t mode, const V& S, const V& D, const A& as, const A& ab, const A& L,
                   A& a) {
    a = ab + (1.0f - ab) * as;
    switch (mode) {
        case kMultiply:  // base + S'D'
        {
            const V base = S * (1.0f - ab) + D * (1.0f - as);
            return base + S * D;
        }
        case kScreen:  // S' + D' - S'D'
            return S + D - S * D;
        case kDarken:
            return select(D * as > S * ab, S + D * (1.0f - as), D + S * (1.0f - ab));
        case kLighten:
            return select(D * as < S * ab, S + D * (1.0f - as), D + S * (1.0f - ab));
        case kDifference:  // S' + D' - 2 min(S' ab, D' as)
            return S + D - 2.0f * lane_min(S * ab, D * as);
        case kNegation:
        case kExclusion:  // S' + D' - 2 S'D'
            return S + D - 2.0f * S * D;
        case kOverlay:  // by the destination
        {
            const V base = S * (1.0f - ab) + D * (1.0f - as);
            return select(2.0f * D < ab, base + 2.0f * S * D,
                          base + as * ab - 2.0f * (ab - D) * (as - S));
        }
        case kHardLight:  // by the source
        {
            const V base = S * (1.0f - ab) + D * (1.0f - as);
            return select(2.0f * S < as, base + 2.0f * S * D,
                          base + as * ab - 2.0f * (ab - D) * (as - S));
        }
        case kSoftLight: {
            const V base = S * (1.0f - ab) + D * (1.0f - as);
            const V q = D / ab;
            const V spread = 2.0f * S - as;
            const V dark = base + D * (as + spread * (1.0f - q));
            const V mid = base + D * (as + spread * (1.0f - q) * (3.0f - 8.0f * q));
            const V light = base + D * as + spread * (ab * lane_sqrt(q) - D);
            return select(2.0f * S < as, dark, select(8.0f * D <= ab, mid, light));
        }
        case kDodge: {
            const V base = S * (1.0f - ab) + D * (1.0f - as);
            const V T = S * ab + D * as;
            const A full = as * ab;
            return select(T >= full, base + full, base + D * as / (1.0f - S / as));
        }
        case kBurn: {
            const V base = S * (1.0f - ab) + D * (1.0f - as);
            const V T = S * ab + D * as;
            const A full = as * ab;
            return select(T <= full, base, base + as * (T - full) / S);
        }
        case kAdd:
            a = ab + as;
            return S + D;
        case kSubtract:
            a = ab + as;
            return S + D - as * ab;
        case kTexturize:  // the source lightness shifts the destination colour, then
                          // the mean of the shifted colour pushes all channels together
        {
            a = ab;
            const V e = D / ab;
            const V f = select(L < 0.5f, e - (0.5f - L) * as, e + (L - 0.5f) * as);
            const A v = lane_sum3(f) / 3.0f;
            return select(v < 0.5f, e - (0.5f - v) * 1.75f * as, e + (v - 0.5f) * 1.75f * as);
        }
        case kTexturize2:  // the source lightness shifts the destination colour
        {
            a = ab;
            const V e = D / ab;
            return select(L < 0.5f, e - (0.5f - L) * 1.75f * as, e + (L - 0.5f) * 1.75f * as);
        }
        case kTexturize3:  // the destination stays
            a = ab;
            return D;
        default:  // Normal, Reflect, Glow, code 20 and the alpha modes: S' + D'(1 - as)
            return S + D * (1.0f - as);
    }
}

// Stages 5 and 6 up to the stored fractions, the same for every lane type: the source
// colour (16-bit values) premultiplied by its alpha as, composited in `mode` over the
// premultiplied destination D with alpha ab, and divided back by the clamped result alpha.
template <class L>
struct Composited {
    Rgb<L> colour;  // 0..1, times 65280 for the 16-bit channel
    L alpha;        // 0..1, times 65535
};
template <class L>
inline Composited<L> composite_stored(int32_t mode, const Rgb<L>& source, const L& as,
                                      const Rgb<L>& D, const L& ab, const L& lightness) {
    const Rgb<L> S = premultiply(source, as);
    L a;
    const Rgb<L> X = composite(mode, S, D, as, ab, lightness, a);
    a = clamp01(a);
    return {unpremultiply(X, a), a};
}

}  // namespace vel::compose
