// The blend-mode catalogue: one table of the modes with their display names, codes, class,
// how an empty destination is treated and which span kernel composites them.
#pragma once

#include <cstdint>

namespace vel::compose {

enum BlendCode : int32_t {
    kNormal = 0,
    kMultiply = 1,
    kScreen = 2,
    kDarken = 3,
    kLighten = 4,
    kDifference = 5,
    kNegation = 6,
    kExclusion = 7,
    kOverlay = 8,
    kHardLight = 9,
    kSoftLight = 10,
    kDodge = 11,
    kBurn = 12,
    kReflect = 13,
    kGlow = 14,
    kAdd = 15,
    kSubtract = 16,
    kTexturize = 17,
    kTexturize2 = 18,
    kTexturize3 = 19,  // texture source, never drawn
    kUnnamed = 20,     // no name maps here; behaves as Normal
    kAlphaFilter = 21,
    kAlphaBlackOutline = 22,
    kAlphaOutlineTint1 = 23,
    kAlphaOutlineTint2 = 24,
    kAlphaInvert = 25,
    kAlphaShader = 26,
    kAlphaShaderColor = 27,
    kAlphaShaderTexture2 = 28,
    kAlphaHighlightTexture2 = 29,
    kAlphaSmooth = 30,
    kAlphaSmoothLum = 31,
    kAlphaSmoothLum2 = 32,
    kAlphaSmoothLum3 = 33,
    kAlphaSmoothLum4 = 34,
    kAlphaSmoothLum5 = 35,
    kAlphaOverlayOutline = 36,
    kAlphaHighlight = 37,
    kLayerMask = 38,
    kLuminanceAlpha = 39,
    kLuminanceAlphaInvert = 40,
};

constexpr int32_t kHighestBlendCode = 40;
// The colour modes are the codes 0 .. kLastColourMode; the alpha modes follow.
constexpr int32_t kLastColourMode = kUnnamed;

// Colour modes skip transparent sources and blend in stage 5; alpha modes rewrite the
// effective alpha (and maybe the colour) in stage 3 first.
enum class ModeClass : uint8_t { Colour, Alpha };

// The vector kernel that serves a mode: `Lanes` for both the merge row (without a layer
// mask) and the display span; `DisplayLanes` for the display span only (the merge runs
// the integer stages per pixel and batches the floating-point stage); `Batched` for
// neither.
enum class SpanKernel : uint8_t { Lanes, DisplayLanes, Batched };

struct BlendModeInfo {
    const char* name;  // nullptr for code 20, which no name maps to
    int32_t code;
    ModeClass kind;
    bool clears_empty;  // an empty destination stays (0, 0, 0, 0) instead of taking the source
    SpanKernel span;
};

// One row per code, indexed by code.
inline constexpr BlendModeInfo kBlendModes[kHighestBlendCode + 1] = {
    // clang-format off
    // name                      code                     class                clears span
    {"Normal",                  kNormal,                 ModeClass::Colour, false, SpanKernel::Lanes},
    {"Multiply",                kMultiply,               ModeClass::Colour, false, SpanKernel::Lanes},
    {"Screen",                  kScreen,                 ModeClass::Colour, false, SpanKernel::Lanes},
    {"Darken",                  kDarken,                 ModeClass::Colour, false, SpanKernel::Lanes},
    {"Lighten",                 kLighten,                ModeClass::Colour, false, SpanKernel::Lanes},
    {"Difference",              kDifference,             ModeClass::Colour, false, SpanKernel::Lanes},
    {"Negation",                kNegation,               ModeClass::Colour, false, SpanKernel::Lanes},
    {"Exclusion",               kExclusion,              ModeClass::Colour, false, SpanKernel::Lanes},
    {"Overlay",                 kOverlay,                ModeClass::Colour, false, SpanKernel::Lanes},
    {"Hard Light",              kHardLight,              ModeClass::Colour, false, SpanKernel::Lanes},
    {"Soft Light",              kSoftLight,              ModeClass::Colour, false, SpanKernel::Lanes},
    {"Dodge",                   kDodge,                  ModeClass::Colour, false, SpanKernel::Lanes},
    {"Burn",                    kBurn,                   ModeClass::Colour, false, SpanKernel::Lanes},
    {"Reflect",                 kReflect,                ModeClass::Colour, false, SpanKernel::Lanes},
    {"Glow",                    kGlow,                   ModeClass::Colour, false, SpanKernel::Lanes},
    {"Add",                     kAdd,                    ModeClass::Colour, false, SpanKernel::Lanes},
    {"Subtract",                kSubtract,               ModeClass::Colour, false, SpanKernel::Lanes},
    {"Texturize",               kTexturize,              ModeClass::Colour, true,  SpanKernel::Lanes},
    {"Texturize2",              kTexturize2,             ModeClass::Colour, true,  SpanKernel::Lanes},
    {"Texturize3",              kTexturize3,             ModeClass::Colour, true,  SpanKernel::Lanes},
    {nullptr,                   kUnnamed,                ModeClass::Colour, false, SpanKernel::Lanes},
    {"Alpha Filter",            kAlphaFilter,            ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Black Outline",     kAlphaBlackOutline,      ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Outline Tint 1",    kAlphaOutlineTint1,      ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Outline Tint 2",    kAlphaOutlineTint2,      ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Invert",            kAlphaInvert,            ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Shader",            kAlphaShader,            ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Shader Color",      kAlphaShaderColor,       ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Shader Texture2",   kAlphaShaderTexture2,    ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Highlight Texture2", kAlphaHighlightTexture2, ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Smooth",            kAlphaSmooth,            ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Smooth Lum",        kAlphaSmoothLum,         ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Smooth Lum2",       kAlphaSmoothLum2,        ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Smooth Lum3",       kAlphaSmoothLum3,        ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Smooth Lum4",       kAlphaSmoothLum4,        ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Smooth Lum5",       kAlphaSmoothLum5,        ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Overlay Outline",   kAlphaOverlayOutline,    ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Alpha Highlight",         kAlphaHighlight,         ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Layer Mask",              kLayerMask,              ModeClass::Alpha,  false, SpanKernel::DisplayLanes},
    {"Luminance Alpha",         kLuminanceAlpha,         ModeClass::Alpha,  false, SpanKernel::Batched},
    {"Luminance Alpha Invert",  kLuminanceAlphaInvert,   ModeClass::Alpha,  false, SpanKernel::Batched},
    // clang-format on
};

// The table row of a checked mode (0 .. kHighestBlendCode).
constexpr const BlendModeInfo& blend_mode(int32_t code) {
    return kBlendModes[code];
}

constexpr bool is_colour_mode(int32_t code) {
    return blend_mode(code).kind == ModeClass::Colour;
}

// The code for a display name: exact, case-sensitive comparison of the whole string.
// Unknown names and null give 0 ("Normal").
int32_t blend_code_for_name(const char* name);

// The display name of a code, or nullptr for code 20 and codes out of range.
const char* blend_name_for_code(int32_t code);

}  // namespace vel::compose
