// The blend-mode catalogue: display names and codes.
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
    kLayerMask = 38,
    kLuminanceAlphaInvert = 40,
};

constexpr int32_t kHighestBlendCode = 40;

// The code for a display name: exact, case-sensitive comparison of the whole string.
// Unknown names and null give 0 ("Normal").
int32_t blend_code_for_name(const char* name);

// The display name of a code, or nullptr for code 20 and codes out of range.
const char* blend_name_for_code(int32_t code);

}  // namespace vel::compose
