/*
 * Looks blend modes up in the catalogue table by name or by code, and checks at compile time that
 * each row sits at its own index, that the codes up to kLastColourMode are exactly the colour
 * modes, and that only code 20 has no name.
 */
#include "compose/blend_modes.h"

#include <cstring>

namespace vel::compose {
namespace {

// Each row sits at its own code; the colour modes come first, in order.
constexpr bool table_is_consistent() {
    for (int32_t code = 0; code <= kHighestBlendCode; ++code) {
        const BlendModeInfo& m = kBlendModes[code];
        if (m.code != code) return false;
        if ((m.kind == ModeClass::Colour) != (code <= kLastColourMode)) return false;
        if ((m.name == nullptr) != (code == kUnnamed)) return false;
    }
    return true;
}
static_assert(table_is_consistent());

}  // namespace

int32_t blend_code_for_name(const char* name) {
    // Null and unknown names both give Normal, so the result alone does not show whether the name
    // was found.
    if (!name) return kNormal;
    for (const BlendModeInfo& mode : kBlendModes)
        if (mode.name && std::strcmp(mode.name, name) == 0) return mode.code;
    return kNormal;
}

const char* blend_name_for_code(int32_t code) {
    // Code 20 passes this range check and returns its null name.
    if (code < 0 || code > kHighestBlendCode) return nullptr;
    return kBlendModes[code].name;
}

}  // namespace vel::compose
