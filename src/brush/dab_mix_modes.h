// The dab mix modes: how a dab's colour meets the canvas.
#pragma once

#include <cstdint>

namespace vel::brush {

enum MixMode : int32_t {
    // The direct rules: premultiplied "over" and multiply (every code up to 33 that is not
    // 32 multiplies).
    kMixNormal = 32,
    kMixMultiply = 33,
    // The per-channel modes, 32 plus a blend-mode code (Screen .. Subtract).
    kMixScreen = 34,
    kMixDarken = 35,
    kMixLighten = 36,
    kMixDifference = 37,
    kMixNegation = 38,
    kMixExclusion = 39,
    kMixOverlay = 40,
    kMixHardLight = 41,
    kMixSoftLight = 42,
    kMixDodge = 43,
    kMixBurn = 44,
    kMixReflect = 45,
    kMixGlow = 46,
    kMixAdd = 47,
    kMixSubtract = 48,
    // The bank and threshold modes: the source luminance picks a bank colour, the source,
    // or the destination.
    kMixBankHalves = 249,         // bank 0 below half, bank 1 above
    kMixBankThirds = 250,         // banks 0, 1, 2 by thirds
    kMixBankQuarters = 251,       // banks 0 .. 3 by quarters
    kMixBankGradient = 252,       // bank 0 -> bank 1 -> bank 2 over the luminance
    kMixBankDarkOverDest = 253,   // bank 0 where dark, else the destination (one draw)
    kMixBankLightOverDest = 254,  // bank 0 where light, else the destination (one draw)
    kMixBankExtremes = 255,       // bank 0 where dark, bank 1 where light, else the source
    kMixKeepDark = 256,           // the destination stays where the source is dark
    kMixKeepLight = 257,          // the destination stays where the source is light
    kMixMidtonesOnly = 258,       // only the source's mid tones paint
    kMixBankDeepShadows = 259,    // bank 0 in the deepest shadows, else the destination
    kMixBankBrightLights = 260,   // bank 0 in the brightest lights, else the destination
    kMixLevels4 = 261,            // each channel cut to four levels
    kMixLevels3 = 262,            // each channel cut to three levels
    kMixPosterize = 295,
    kMixRelief = 340,
};

constexpr int32_t kFirstChannelMix = kMixScreen;
constexpr int32_t kLastChannelMix = kMixSubtract;

// The modes up to kMixMultiply take the direct rules; the others the mix rules.
constexpr bool is_direct_mix(int32_t mode) {
    return mode <= kMixMultiply;
}

}  // namespace vel::brush
