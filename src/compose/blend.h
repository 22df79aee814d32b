// The per-pixel blend function shared by merging, view rendering, dabs and effects.
//
// A source pixel is combined with a destination pixel in stages:
//   0  skip a transparent source for the colour modes (codes 0..20);
//   1  scale the source alpha by a layer-mask pixel;
//   2  effective alpha u = (A x opacity) >> 8;
//   3  the alpha modes (21..40) rewrite u, the colour and the blend-stage mode;
//   4  an empty destination takes the source as integers;
//   5  the colour modes composite in single precision (blend_formulas.h);
//   6  the result is clamped and truncated back to 16 bits.
// Stages 0 to 4 are integer only, so transparent sources and empty destinations never
// reach floating point.
#pragma once

#include <cstdint>

#include "compose/blend_formulas.h"
#include "compose/blend_modes.h"

namespace vel::compose {

// Codes outside 0..40 are not modes; they blend as "Normal".
inline int32_t checked_mode(int32_t mode) {
    return (mode < 0 || mode > kHighestBlendCode) ? kNormal : mode;
}

// The source after stages 0 to 3.
struct PreparedSource {
    uint32_t r, g, b;  // colour, possibly rewritten by an alpha mode
    uint32_t u;        // effective alpha
    int32_t mode;      // the mode the blend stage uses
};

namespace detail {

inline uint32_t to_channel(float value) {
    // Truncation toward zero, kept inside the 16-bit range (a lightening factor above 1 or
    // a darkening factor above 1 would otherwise wrap the channel).
    if (!(value > 0.0f)) return 0;
    if (value >= 65535.0f) return 65535;
    return static_cast<uint32_t>(value);
}

// Lighten toward white by f, or darken toward black by f (the smooth-lum modes).
inline void lighten(PreparedSource& s, float f) {
    s.r = to_channel(static_cast<float>(s.r) + static_cast<float>(65535 - s.r) * f);
    s.g = to_channel(static_cast<float>(s.g) + static_cast<float>(65535 - s.g) * f);
    s.b = to_channel(static_cast<float>(s.b) + static_cast<float>(65535 - s.b) * f);
}
inline void darken(PreparedSource& s, float f) {
    s.r = to_channel(static_cast<float>(s.r) - static_cast<float>(s.r) * f);
    s.g = to_channel(static_cast<float>(s.g) - static_cast<float>(s.g) * f);
    s.b = to_channel(static_cast<float>(s.b) - static_cast<float>(s.b) * f);
}

// Colour of the smooth-lum modes: around the pivot p, lighten by (u - p) / up or darken
// by (p - u) / down.
inline void smooth_colour(PreparedSource& s, uint32_t pivot, float up, float down) {
    if (s.u > pivot)
        lighten(s, static_cast<float>(s.u - pivot) / up);
    else
        darken(s, static_cast<float>(pivot - s.u) / down);
}

inline uint32_t cut_a(uint32_t u) {
    if (u == 0) return 0;
    return u < 0x1FFF ? 0 : 65535;
}
inline uint32_t cut_b(uint32_t u) {
    if (u == 0) return 0;
    if (u < 0x1FFF) return 0;
    if (u < 0x23FF) {
        const uint32_t drop = (0x23FF - u) * 64;
        return 65535 - (drop < 65535 ? drop : 65535);
    }
    return 65535;
}

// Shader colour: below half alpha darken by d, above raise by s.
inline void shade_colour(PreparedSource& s) {
    if (s.u < 0x7FFF) {
        const uint32_t d = (0x7FFF - s.u) * 2;
        s.r = s.r < d ? 0 : s.r - d;
        s.g = s.g < d ? 0 : s.g - d;
        s.b = s.b < d ? 0 : s.b - d;
    } else {
        const uint32_t raise = 2 * s.u - 0xFFFE;
        s.r = s.r + raise < 65535 ? s.r + raise : 65535;
        s.g = s.g + raise < 65535 ? s.g + raise : 65535;
        s.b = s.b + raise < 65535 ? s.b + raise : 65535;
    }
}

// Stage 3 for the alpha modes 21..40.
inline void apply_alpha_mode(PreparedSource& s) {
    uint32_t& u = s.u;
    switch (s.mode) {
        case kAlphaFilter:
            u = 65535 - u;
            s.r = s.g = s.b = 65535;
            break;
        case kAlphaBlackOutline:
        case kAlphaOverlayOutline:
            if (u > 0 && u < 0xFF00) {
                s.r = s.g = s.b = 0;
                u = 65535;
            }
            break;
        case kAlphaOutlineTint1:
            if (u > 0) u = u < 0x2FFF ? 65535 - u : 0x2FFF;
            break;
        case kAlphaOutlineTint2:
            if (u > 0) u = u < 0x2FFF ? 65535 - u : 0x7FFF;
            break;
        case kAlphaInvert:
            if (u > 0) u = 65535 - u;
            break;
        case kAlphaShader:
            if (u > 0) {
                s.r = s.g = s.b = u;
                u = 65535;
            }
            break;
        case kAlphaShaderColor:
        case kAlphaShaderTexture2:
            if (u > 0) {
                shade_colour(s);
                u = 65535;
                if (s.mode == kAlphaShaderTexture2) s.mode = kTexturize2;
            }
            break;
        case kAlphaHighlightTexture2:
            if (u > 0) {
                if (u < 0x7FFF) {
                    const uint32_t d = (0x7FFF - u) * 2;
                    u = u < d ? 0 : u - d;
                } else {
                    shade_colour(s);
                    u = 65535;
                }
                s.mode = kTexturize2;
            }
            break;
        case kAlphaSmooth:
            if (u > 0) {
                if (u >= 0x7FFF) {
                    u = 65535;
                } else {
                    const uint32_t d = (0x7FFF - u) * 4;
                    u = u < d ? 0 : u - d;
                }
            }
            break;
        case kAlphaSmoothLum:
            smooth_colour(s, 0x7FFF, 32767.0f, 32767.0f);
            u = cut_a(u);
            break;
        case kAlphaSmoothLum2:
            smooth_colour(s, 0x7FFF, 32767.0f, 65535.0f);
            u = cut_a(u);
            break;
        case kAlphaSmoothLum3:
            smooth_colour(s, 0x8FFE, 28672.0f, 30000.0f);
            u = cut_a(u);
            break;
        case kAlphaSmoothLum4:
            smooth_colour(s, 0x8FFE, 28672.0f, 30000.0f);
            u = cut_b(u);
            break;
        case kAlphaSmoothLum5:
            smooth_colour(s, 0x7FFF, 32767.0f, 32767.0f);
            u = cut_b(u);
            break;
        case kAlphaHighlight:
            if (u > 0x7F00) u = 0;
            break;
        case kLayerMask:
            u = 0;
            break;
        case kLuminanceAlpha: {
            const uint32_t lum = (s.r + s.g + s.b) / 3;
            s.r = s.g = s.b = 65535;
            u = lum;
            break;
        }
        case kLuminanceAlphaInvert: {
            const uint32_t lum = (s.r + s.g + s.b) / 3;
            s.r = s.g = s.b = 0;
            u = 65535 - lum;
            break;
        }
        default:
            break;
    }
}

}  // namespace detail

// Stages 0 to 3. `mode` must already be a checked mode. `mask` is the layer-mask pixel,
// or nullptr. Returns false when the source is skipped (transparent, colour mode).
inline bool prepare_source(const uint16_t* src, uint32_t opacity, int32_t mode,
                           const uint16_t* mask, PreparedSource& out) {
    uint32_t alpha = src[3];
    if (alpha == 0 && mode <= kLastColourMode) return false;
    if (mask && mask[3] > 0) {
        const uint32_t grey = (uint32_t{mask[0]} + mask[1] + mask[2]) / 3;
        alpha = (alpha * grey) >> 16;
    }
    out.r = src[0];
    out.g = src[1];
    out.b = src[2];
    out.u = (alpha * opacity) >> 8;
    out.mode = mode;
    if (mode > kLastColourMode) detail::apply_alpha_mode(out);
    return true;
}

// True when the mode leaves an empty destination empty (the texturize modes).
inline bool clears_empty_destination(int32_t mode) {
    return blend_mode(mode).clears_empty;
}

// The prepared colour as lanes of the scalar reference.
inline Rgb<float> source_colour(const PreparedSource& s) {
    return {static_cast<float>(s.r), static_cast<float>(s.g), static_cast<float>(s.b)};
}

// Stages 4 to 6 on a destination pixel, for a prepared source.
inline void blend_prepared(const PreparedSource& s, uint16_t* dst, bool alpha_lock) {
    if (dst[3] == 0) {
        if (clears_empty_destination(s.mode)) {
            dst[0] = dst[1] = dst[2] = 0;
        } else {
            dst[0] = static_cast<uint16_t>(s.r);
            dst[1] = static_cast<uint16_t>(s.g);
            dst[2] = static_cast<uint16_t>(s.b);
            if (!alpha_lock) dst[3] = static_cast<uint16_t>(s.u);
        }
        return;
    }
    using M = LaneMath<float>;
    const float as = M::by_65535(static_cast<float>(s.u));
    const float ab = M::by_65535(static_cast<float>(dst[3]));
    const Rgb<float> D =
        premultiply(Rgb<float>{static_cast<float>(dst[0]), static_cast<float>(dst[1]),
                               static_cast<float>(dst[2])},
                    ab);
    const Composited<float> out =
        composite_stored(s.mode, source_colour(s), as, D, ab, source_lightness(s.r, s.g, s.b));
    const Rgb<int32_t> c = colour_channels(out.colour);
    dst[0] = static_cast<uint16_t>(c.r);
    dst[1] = static_cast<uint16_t>(c.g);
    dst[2] = static_cast<uint16_t>(c.b);
    if (!alpha_lock) dst[3] = static_cast<uint16_t>(alpha_channel(out.alpha));
}

// The whole function: blends `src` with `opacity` (0..256) and `mode` into `dst`, with
// an optional layer-mask pixel. With `alpha_lock` the destination alpha is kept.
inline void blend_pixel(const uint16_t* src, uint32_t opacity, int32_t mode, const uint16_t* mask,
                        uint16_t* dst, bool alpha_lock) {
    PreparedSource s;
    if (!prepare_source(src, opacity, checked_mode(mode), mask, s)) return;
    blend_prepared(s, dst, alpha_lock);
}

}  // namespace vel::compose
