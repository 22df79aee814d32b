// One call of the effects catalogue: the host's arguments and the values every recipe
// derives from them.
//
// Scalings are computed the way the recipes write them: f (single precision) times a
// double constant in double precision, converted toward zero only where a recipe says
// trunc. trunc() below saturates at the int32 range instead of overflowing, so sliders far
// outside 0..1000 still give defined parameters (which each operation then limits).
#pragma once

#include <cmath>
#include <cstdint>

namespace vel::effects {

// Conversion toward zero, saturated to the int32 range; NaN gives 0.
inline int32_t trunc(double x) noexcept {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return INT32_MAX;
    if (x <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(x);
}

struct EffectCall {
    const char* name = "";
    int32_t seed = 0;
    int32_t s[6] = {};  // sliders s1 .. s6
    float f[6] = {};    // f = s x 0.1 in single precision
    int32_t o[8] = {};  // options o1 .. o8
    int32_t red = 0, green = 0, blue = 0;
    int32_t col = 0;  // red | green << 8 | blue << 16
    const char* path = nullptr;

    int32_t w = 0, h = 0;  // page size
    int32_t stride = 0;    // w x 4
    int32_t R = 0;         // max(w, h)
    int32_t nA = 1, nB = 1;  // max(1, w h / 1000), max(1, w h / 10000)
    int32_t gen_mode = 12;   // generator mode from o2
    uint8_t gen_rgb[3] = {255, 255, 255};  // generator colour

    // Slider k (1..6) as given, and as f.
    int32_t sv(int k) const noexcept { return s[k - 1]; }
    float fv(int k) const noexcept { return f[k - 1]; }
    // Option k (1..8), and its low byte.
    int32_t ov(int k) const noexcept { return o[k - 1]; }
    uint8_t low(int k) const noexcept { return static_cast<uint8_t>(o[k - 1] & 0xFF); }

    // Centre offsets: 50 is the page centre (0), 0 and 100 one page size either side.
    int32_t c_w(float fx) const noexcept { return trunc(w * (fx * 0.01) * 2 - w); }
    int32_t c_h(float fx) const noexcept { return trunc(h * (fx * 0.01) * 2 - h); }

    // Packed page pixel count (w x h).
    size_t pixels() const noexcept {
        return static_cast<size_t>(w) * static_cast<size_t>(h);
    }
};

// Builds a call from the host's arguments and the page size (w, h > 0).
EffectCall make_call(const char* name, int32_t seed, const int32_t sliders[6],
                     const int32_t options[8], int32_t red, int32_t green, int32_t blue,
                     const char* path, int32_t width, int32_t height) noexcept;

// A recipe: the steps one catalogue name runs.
using Recipe = void (*)(const EffectCall&);

// One catalogue entry of a recipe group.
struct RecipeEntry {
    const char* name;
    Recipe recipe;
};

}  // namespace vel::effects
