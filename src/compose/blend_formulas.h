// The single-precision compositing formulas of the colour modes, written once for any
// lane type: Lanes3 (three scalar floats, the reference) or a SIMD type with the same
// operators (blend_simd.h). Every operation is written in the order it is evaluated, so
// each lane of a vector evaluates exactly the same sequence of IEEE operations as the
// scalar reference and the results agree to the bit. The build keeps -ffp-contract=off:
// no multiply-add fusion may change the rounding.
//
// Inputs: premultiplied source S' and destination D' per colour channel, the source and
// destination alphas as (0..1) and ab (0..1), and the source lightness L (texturize).
// Output: the premultiplied result X per channel (for the texturize modes an
// unpremultiplied colour) and the result alpha a, both still to be clamped.
#pragma once

#include <cmath>
#include <cstdint>

#include "compose/blend_modes.h"

namespace vel::compose {

// Clamp into 0..1; NaN becomes 0.
inline float clamp01(float x) {
    x = x > 0.0f ? x : 0.0f;
    return x < 1.0f ? x : 1.0f;
}

// Three scalar lanes: the reference lane type.
struct Lanes3 {
    float v[3];
};
struct Mask3 {
    bool m[3];
};

#define VEL_LANES3_OP(op)                                                \
    inline Lanes3 operator op(const Lanes3& a, const Lanes3& b) {        \
        return {{a.v[0] op b.v[0], a.v[1] op b.v[1], a.v[2] op b.v[2]}}; \
    }                                                                    \
    inline Lanes3 operator op(const Lanes3& a, float b) {                \
        return {{a.v[0] op b, a.v[1] op b, a.v[2] op b}};                \
    }                                                                    \
    inline Lanes3 operator op(float a, const Lanes3& b) {                \
        return {{a op b.v[0], a op b.v[1], a op b.v[2]}};                \
    }
VEL_LANES3_OP(+)
VEL_LANES3_OP(-)
VEL_LANES3_OP(*)
VEL_LANES3_OP(/)
#undef VEL_LANES3_OP

#define VEL_LANES3_CMP(op)                                               \
    inline Mask3 operator op(const Lanes3& a, const Lanes3& b) {         \
        return {{a.v[0] op b.v[0], a.v[1] op b.v[1], a.v[2] op b.v[2]}}; \
    }                                                                    \
    inline Mask3 operator op(const Lanes3& a, float b) {                 \
        return {{a.v[0] op b, a.v[1] op b, a.v[2] op b}};                \
    }
VEL_LANES3_CMP(<)
VEL_LANES3_CMP(>)
VEL_LANES3_CMP(<=)
VEL_LANES3_CMP(>=)
#undef VEL_LANES3_CMP

inline Lanes3 select(const Mask3& m, const Lanes3& a, const Lanes3& b) {
    return {{m.m[0] ? a.v[0] : b.v[0], m.m[1] ? a.v[1] : b.v[1], m.m[2] ? a.v[2] : b.v[2]}};
}
inline Lanes3 select(bool m, const Lanes3& a, const Lanes3& b) {
    return m ? a : b;
}
// min as the formulas use it: the first operand unless the second is smaller.
inline Lanes3 lane_min(const Lanes3& a, const Lanes3& b) {
    return {{b.v[0] < a.v[0] ? b.v[0] : a.v[0], b.v[1] < a.v[1] ? b.v[1] : a.v[1],
             b.v[2] < a.v[2] ? b.v[2] : a.v[2]}};
}
inline Lanes3 lane_sqrt(const Lanes3& a) {
    return {{std::sqrt(a.v[0]), std::sqrt(a.v[1]), std::sqrt(a.v[2])}};
}
// (R + G + B) in this order.
inline float lane_sum3(const Lanes3& a) {
    return a.v[0] + a.v[1] + a.v[2];
}

// Source lightness of the texturize modes, 0..1, from the integer colour.
inline float source_lightness(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<float>(r + g + b) / 195840.0f;
}

// Stage 5: returns X and sets a. `mode` is the blend-stage mode (0..40). V holds the
// three colour channels, A one value per pixel (float for the reference).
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

}  // namespace vel::compose
