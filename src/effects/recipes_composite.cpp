// Drawing-style and photo effects: chains of built-in filters, blurs and blend modes, each
// step writing its result into the layer before the next begins, so a step that fails is
// skipped and the chain goes on.
#include <cstdint>

#include "effects/blocks.h"
#include "effects/neighbour_params.h"
#include "effects/recipe_groups.h"
#include "imaging/blur.h"
#include "imaging/contrast_mask.h"
#include "engine/transfer.h"
#include "imaging/channels.h"
#include "imaging/enhance.h"
#include "imaging/noise.h"
#include "imaging/scribble.h"
#include "process/filter_ops.h"

namespace vel::effects {
namespace {

// Blend codes of the merges.
// 1000 - s, saturated (sliders may be any integer).
int32_t from_1000(int32_t s) { return trunc(1000.0 - double(s)); }

constexpr int32_t kOverlay = 8, kSoftLight = 10, kDodge = 11, kSubtract = 16, kTexturize = 17,
                  kTexturize2 = 18;

void charcoal(const EffectCall& c) {
    refresh();
    own("Grayscale", 0, 0, 0, c.ov(1));
    load(D());
    refresh();
    own("Invert", 0, 0, 0, c.ov(1));
    own("Value Blur", 1, c.sv(1), c.sv(2));
    merge(D(), kDodge);
}

// The relief and contrast steps "Color Pencil" and "Crayon" share.
void pencil_strokes(const EffectCall& c) {
    refresh();
    own("Bas Relief", 0, 300, 0, c.ov(1));
    load(D());
    refresh();
    own("Hyper Contrast", 0, c.sv(1));
    load(D());
}

void color_pencil(const EffectCall& c) {
    pencil_strokes(c);
    refresh();
    if (saturation_step(S(), c.fv(2))) load(S());
}

void crayon(const EffectCall& c) {
    pencil_strokes(c);
    take();
    if (saturation_step(S(), c.fv(2))) load(S());
    own("Value Blur", 0, c.sv(3), c.sv(3));
    load(D());
}

// "Crayon", then grain: the layer taken afresh gets Gaussian noise of variance trunc(f4 x
// 200) in its colour channels (grey grain when o3's low byte is set).
void pointillism(const EffectCall& c) {
    crayon(c);
    refresh();
    take();
    if (imaging::add_gaussian_noise(view32(S()), trunc(c.fv(4) * 200), imaging::kChannelsColour,
                                    static_cast<uint32_t>(c.seed), c.low(3)))
        load(S());
}

// "Color Pencil 2" and "Emboss3": the inverted grey in D, the relief script on S, then D
// dodged over the layer.
void script_relief(const EffectCall& c, int32_t azimuth, int32_t elevation) {
    refresh();
    own("Grayscale", 0, 0, 0, c.ov(1));
    own("Invert", 1, 0, 0, c.ov(1));
    if (script(S(), 23, {{3, trunc(c.fv(1) * 2.55 + 1)}, {4, azimuth}, {5, elevation}, {7, 0}}))
        load(S());
    merge(D(), kDodge);
}
void color_pencil_2(const EffectCall& c) { script_relief(c, 180, 90); }
void emboss3(const EffectCall& c) { script_relief(c, trunc(c.fv(2) * 3.6), 45); }

void edge3(const EffectCall& c) {
    refresh();
    own("Grayscale", 0, 0, 0, c.ov(1));
    load(D());
    refresh();
    own("Invert", 0, 0, 0, c.ov(1));
    own("Value Blur", 1, from_1000(c.sv(1)), from_1000(c.sv(2)));
    merge(D(), kDodge);
}

// The inverted grey of the layer softened and laid over it as texture.
void outline(int32_t grey_option, int32_t softness) {
    own("Grayscale", 0, 0, 0, grey_option);
    own("Invert", 1, 0, 0, grey_option);
    own("Value Blur", 1, 1000, from_1000(softness));
    merge(D(), kTexturize);
}

void outliner_1(const EffectCall& c) {
    refresh();
    outline(c.ov(1), c.sv(1));
}

void outliner_2(const EffectCall& c) {
    refresh();
    process::photo_pop(c.sv(1), c.fv(2), c.ov(3));
    outline(c.ov(1), c.sv(3));
}

// Photo pop, inverted grey, ink scribbled over it, softened, and the result texturized into
// the layer.
void watercolor_and_ink(const EffectCall& c) {
    refresh();
    process::photo_pop(c.sv(1), c.fv(2), c.ov(3));
    own("Grayscale", 0);
    own("Invert", 1);
    if (pair24() && D()) {
        engine::rgba_to_rgb(S24(), c.w, c.h, D());
        if (imaging::scribble(view24(S24()), view24(D24()), 0, c.ov(4), 100,
                              static_cast<uint32_t>(c.seed)))
            engine::rgb_to_rgba(D(), c.w, c.h, D24());
    }
    own("Value Blur", 1, 1000, from_1000(c.sv(3)));
    merge(D(), kTexturize2);
}

void glow(const EffectCall& c) {
    refresh();
    own("Invert", 0);
    own("Value Blur", 1, from_1000(c.sv(1)), 1000);
    merge(D(), kSubtract);
}

void radiant(const EffectCall& c) {
    refresh();
    pre(S());
    if (imaging::gaussian_blur(view32(S()), view32(D()), gaussian_radius(c))) {
        post(D());
        merge(D(), kOverlay, trunc(c.fv(2) * 2.5));
    }
}

// "Contrast Mask"; "Photo Detailer" runs it with the mask option 0.
void contrast_mask_steps(const EffectCall& c, int32_t mask_mode) {
    if (c.ov(1) != 0) {
        refresh();
        own("Grayscale", 0, 0, 0, c.ov(1));
        own("Invert", 1);
        pre(D());
        if (imaging::gaussian_blur(view32(D()), view32(S()), gaussian_radius(c))) {
            post(S());
            merge(S(), kSoftLight);
        }
    } else {
        take();
        if (imaging::contrast_mask(view32(S()), mask_mode, double(c.fv(1)) / 18 + 2)) load(S());
    }
}
void contrast_mask(const EffectCall& c) { contrast_mask_steps(c, c.ov(3)); }

void photo_pop(const EffectCall& c) {
    refresh();
    if (pair24()) {
        if (imaging::sharpen(view24(S24()), view24(D24()), 5,
                             imaging::kChannelRed | imaging::kChannelGreen | imaging::kChannelBlue))
            load24(D24());
    }
    refresh();
    if (c.low(3) == 1) {
        own("Hyper Contrast", 0, 1);
        load(D());
        refresh();
    }
    own("Hyper Contrast", 0, c.sv(1));
    load(D());
    refresh();
    take();
    if (saturation_step(S(), c.fv(2))) load(S());
}

void photo_detailer(const EffectCall& c) {
    contrast_mask_steps(c, 0);
    refresh();
    process::photo_pop(c.sv(2), c.fv(3), 0);
    own("Grayscale", 0);
    own("Invert", 1);
    own("Value Blur", 1, 1000, from_1000(c.sv(4)));
    merge(D(), kTexturize);
}

constexpr RecipeEntry kRecipes[] = {
    {"Charcoal", charcoal},
    {"Color Pencil", color_pencil},
    {"Crayon", crayon},
    {"Pointillism", pointillism},
    {"Color Pencil 2", color_pencil_2},
    {"Emboss3", emboss3},
    {"Edge3", edge3},
    {"Outliner 1", outliner_1},
    {"Outliner 2", outliner_2},
    {"Watercolor and Ink", watercolor_and_ink},
    {"Glow", glow},
    {"Radiant", radiant},
    {"Contrast Mask", contrast_mask},
    {"Photo Pop", photo_pop},
    {"Photo Detailer", photo_detailer},
};

}  // namespace

std::span<const RecipeEntry> composite_recipes() noexcept { return kRecipes; }

}  // namespace vel::effects
