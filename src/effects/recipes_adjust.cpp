// Adjustments of the layer: each takes the layer into S, makes one imaging call on S and
// writes S back when the call succeeded.
#include <cstdint>

#include "effects/adjust_params.h"
#include "effects/blocks.h"
#include "effects/recipe_groups.h"
#include "imaging/channels.h"
#include "imaging/cleanup.h"
#include "imaging/colour_adjust.h"
#include "imaging/colour_tone.h"
#include "imaging/enhance.h"
#include "imaging/geometry.h"
#include "imaging/levels.h"
#include "imaging/noise.h"

namespace vel::effects {
namespace {

using imaging::ImageView;

// Takes the layer into S and runs `op` on it; S goes back into the layer when op succeeds.
template <class Op>
void on_layer(Op op) {
    take();
    uint8_t* s = S();
    // When S is missing after take, op never runs. load runs only when op returns true, so a
    // failed operation leaves the layer as it was.
    if (s && op(view32(s))) load(s);
}

void brightness_contrast(const EffectCall& c) {
    on_layer([&](const ImageView& v) {
        // Both values map sliders 0..1000 to -1..1: s = 0 gives -1, and s = 500 gives 50 x 0.02 -
        // 1 = 0.
        return imaging::adjust_brightness_contrast(v, c.fv(1) * 0.02 - 1, c.fv(2) * 0.02 - 1, 1);
    });
}

void brightness_histogram_equalize(const EffectCall& c) {
    on_layer([&](const ImageView& v) {
        // The factor 2.559 maps sliders to bytes: s1 = 500 gives trunc(127.95) = 127, and s1 =
        // 1000 gives trunc(255.9) = 255.
        return imaging::brightness_histogram_equalize(v, trunc(c.fv(1) * 2.559),
                                                      trunc(c.fv(2) * 2.559));
    });
}

void brightness_histogram_stretch(const EffectCall& c) {
    on_layer([&](const ImageView& v) {
        return imaging::brightness_histogram_stretch(v, c.fv(1), c.fv(2));
    });
}

void brightness_histogram_stretch_hsl(const EffectCall& c) {
    on_layer([&](const ImageView& v) {
        return imaging::brightness_histogram_stretch_hsl(v, c.fv(1), c.fv(2), 0);
    });
}

void gamma(const EffectCall& c) {
    // s1 = 500 gives 1.0 and s1 = 1000 gives 2.0; s1 = 0 passes 0.
    on_layer([&](const ImageView& v) { return imaging::adjust_gamma(v, c.fv(1) * 0.02, 0); });
}

void histogram_equalize(const EffectCall& c) {
    on_layer([&](const ImageView& v) {
        return imaging::histogram_equalize(v, trunc(c.fv(1) * 2.559), trunc(c.fv(2) * 2.559),
                                           imaging::kChannelsAll);
    });
}

void hyper_saturation(const EffectCall& c) {
    on_layer([&](const ImageView& v) {
        return imaging::scale_saturation(v, hyper_saturation_factor(c.fv(1)));
    });
}

void threshold(const EffectCall& c) {
    on_layer([&](const ImageView& v) {
        // Both sliders scale by 2.55 and are then truncated; s1 = 500 gives 127.
        return imaging::threshold(v, trunc(c.fv(1) * 2.55), trunc(c.fv(2) * 2.55),
                                  imaging::kChannelsAll);
    });
}

void tint(const EffectCall& c) {
    // The hue shift runs from -180 at s1 = 0, through 0 at s1 = 500, to 180 at s1 = 1000.
    on_layer([&](const ImageView& v) { return imaging::adjust_tint(v, trunc(c.fv(1) * 3.6 - 180)); });
}

void duotone(const EffectCall& c) {
    // The three sliders as red, green and blue bytes of one colour.
    const uint32_t colour = static_cast<uint32_t>(trunc(c.fv(3))) << 16 |
                            static_cast<uint32_t>(trunc(c.fv(2))) << 8 |
                            static_cast<uint32_t>(trunc(c.fv(1)));
    // Sliders 1000, 500 and 0 give f values 100, 50 and 0, which make the colour 0x003264.
    on_layer([&](const ImageView& v) { return imaging::duotone(v, colour, 0); });
}

void colour_balance(const EffectCall& c) {
    on_layer([&](const ImageView& v) {
        // The fourth argument centres slider 4: s4 = 500 gives f4 - 50 = 0.
        return imaging::adjust_colour_balance(v, colour_balance_shift(c, 3),
                                              colour_balance_shift(c, 4),
                                              colour_balance_shift(c, 5), trunc(c.fv(4) - 50), 0);
    });
}

// HSL and HSV: written back whatever happens (the adjusters cannot fail).
void adjust_hsl(const EffectCall& c) {
    // S is adjusted in place over w x h pixels. The hue runs from -180 to 180, and the other two
    // values from -100 to 100, with 0 at s = 500.
    take();
    if (uint8_t* s = S())
        imaging::hsl_adjust_rgba32(s, c.pixels(), trunc(c.fv(1) * 3.6 - 180),
                                   trunc(c.fv(2) * 2 - 100), trunc(c.fv(3) * 2 - 100));
    // load is called even when S is missing; the blocks then skip the step.
    load(S());
}

void adjust_hsv(const EffectCall& c) {
    take();
    if (uint8_t* s = S())
        imaging::hsv_adjust_rgba32(s, c.pixels(), trunc(c.fv(1) * 3.6 - 180),
                                   trunc(c.fv(2) * 2 - 100), trunc(c.fv(3) * 2 - 100));
    load(S());
}

void despeckle(const EffectCall&) {
    on_layer([](const ImageView& v) { return imaging::despeckle(v, imaging::kChannelsColour); });
}

void deinterlace(const EffectCall& c) {
    // Rebuilt odd rows: blended by default, copied when option 3 is set.
    const int mode = c.low(3) == 0 ? 5 : 1;
    // The mode is fixed before the layer is taken: an option 3 low byte of 0 selects 5, and any
    // other value selects 1.
    on_layer([&](const ImageView& v) { return imaging::deinterlace(v, mode); });
}

void horizontal_flip(const EffectCall&) {
    on_layer([](const ImageView& v) { return imaging::flip_horizontal(v); });
}

void vertical_flip(const EffectCall&) {
    on_layer([](const ImageView& v) { return imaging::flip_vertical(v); });
}

using NoiseOp = bool (*)(const ImageView&, double, int, uint32_t, int);

// Noise of variance trunc(f1 x 200) on the colour; option 3 makes the grain grey.
template <NoiseOp Add>
void noise(const EffectCall& c) {
    // The strength is truncated to an integer before being held as a double: s1 = 123 gives f1
    // ~12.3, then trunc(2460.00004) = 2460.
    const double strength = trunc(c.fv(1) * 200);
    on_layer([&](const ImageView& v) {
        // The seed is reinterpreted as unsigned, so -1 becomes 4294967295; the low byte of option
        // 3 is the last argument.
        return Add(v, strength, imaging::kChannelsColour, static_cast<uint32_t>(c.seed), c.low(3));
    });
}

// Each name must equal its kNames spelling exactly to be found. The order here does not affect the
// catalogue's order.
constexpr RecipeEntry kEntries[] = {
    {"Brightness and Contrast", brightness_contrast},
    {"Brightness Histogram Equalize", brightness_histogram_equalize},
    {"Brightness Histogram Stretch", brightness_histogram_stretch},
    {"Brightness Histogram Stretch HSL", brightness_histogram_stretch_hsl},
    {"Gamma", gamma},
    {"Histogram Equalize", histogram_equalize},
    {"Hyper Saturation", hyper_saturation},
    {"Threshold", threshold},
    {"Tint", tint},
    {"Duotone", duotone},
    {"Adjust Color Balance", colour_balance},
    {"Adjust HSL", adjust_hsl},
    {"Adjust HSV", adjust_hsv},
    {"Despeckle", despeckle},
    {"Deinterlace", deinterlace},
    {"Horizontal Flip", horizontal_flip},
    {"Vertical Flip", vertical_flip},
    {"Add Gaussian Noise", noise<imaging::add_gaussian_noise>},
    {"Add Uniform Noise", noise<imaging::add_uniform_noise>},
    {"Add Negative Exponential Noise", noise<imaging::add_negative_exponential_noise>},
    {"Add Rayleigh Noise", noise<imaging::add_rayleigh_noise>},
};

}  // namespace

std::span<const RecipeEntry> adjust_recipes() noexcept { return kEntries; }

}  // namespace vel::effects
