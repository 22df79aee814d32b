#include "compose/blend_modes.h"

#include <cstring>

namespace vel::compose {
namespace {

struct NamedMode {
    const char* name;
    int32_t code;
};

constexpr NamedMode kModes[] = {
    {"Normal", 0},
    {"Multiply", 1},
    {"Screen", 2},
    {"Darken", 3},
    {"Lighten", 4},
    {"Difference", 5},
    {"Negation", 6},
    {"Exclusion", 7},
    {"Overlay", 8},
    {"Hard Light", 9},
    {"Soft Light", 10},
    {"Dodge", 11},
    {"Burn", 12},
    {"Reflect", 13},
    {"Glow", 14},
    {"Add", 15},
    {"Subtract", 16},
    {"Texturize", 17},
    {"Texturize2", 18},
    {"Texturize3", 19},
    {"Alpha Filter", 21},
    {"Alpha Black Outline", 22},
    {"Alpha Outline Tint 1", 23},
    {"Alpha Outline Tint 2", 24},
    {"Alpha Invert", 25},
    {"Alpha Shader", 26},
    {"Alpha Shader Color", 27},
    {"Alpha Shader Texture2", 28},
    {"Alpha Highlight Texture2", 29},
    {"Alpha Smooth", 30},
    {"Alpha Smooth Lum", 31},
    {"Alpha Smooth Lum2", 32},
    {"Alpha Smooth Lum3", 33},
    {"Alpha Smooth Lum4", 34},
    {"Alpha Smooth Lum5", 35},
    {"Alpha Overlay Outline", 36},
    {"Alpha Highlight", 37},
    {"Layer Mask", 38},
    {"Luminance Alpha", 39},
    {"Luminance Alpha Invert", 40},
};

}  // namespace

int32_t blend_code_for_name(const char* name) {
    if (!name) return kNormal;
    for (const NamedMode& mode : kModes)
        if (std::strcmp(mode.name, name) == 0) return mode.code;
    return kNormal;
}

const char* blend_name_for_code(int32_t code) {
    for (const NamedMode& mode : kModes)
        if (mode.code == code) return mode.name;
    return nullptr;
}

}  // namespace vel::compose
