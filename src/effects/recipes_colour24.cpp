// Colour-only effects on the RGB24 pair: each makes the pair (or only the half it needs),
// runs one imaging operation and writes the colour back with load24 when it succeeded, so
// the layer's alpha is never touched.
#include <algorithm>

#include "effects/blocks.h"
#include "effects/recipe_groups.h"
#include "imaging/artistic.h"
#include "imaging/edges.h"
#include "imaging/enhance.h"
#include "imaging/noise_gen.h"
#include "imaging/scribble.h"
#include "imaging/sharpen.h"
#include "imaging/tone.h"

namespace vel::effects {
namespace {

using imaging::ImageView;

// The seed goes through uint32_t first, so a negative seed is not sign-extended: -1 becomes
// 4294967295, not 2^64 - 1.
uint64_t seed_of(const EffectCall& c) { return static_cast<uint32_t>(c.seed); }

// The painting flags: 1 when o3 is 1, 2 when o4 is 1 (low bytes).
int paint_flags(const EffectCall& c) { return (c.low(3) == 1 ? 1 : 0) | (c.low(4) == 1 ? 2 : 0); }

// Runs `op(S24 view, D24 view)` on the full pair and loads D24 when it succeeded.
template <class Op>
void on_pair(Op op) {
    // The pair24 result is ignored. A missing half gives an invalid view, which the imaging call
    // refuses, so op returns false and nothing is loaded.
    pair24();
    if (op(view24(S24()), view24(D24()))) load24(D24());
}

// Runs `op(S24 view)` in place on the source half only and loads it when it succeeded.
template <class Op>
void on_source(Op op) {
    pair24(true, false);
    // The operation writes into S24 itself, and S24 is what gets loaded.
    if (op(view24(S24()))) load24(S24());
}

// Fills a new plane with `op(plane view)` and loads it as grey through D24 (destination
// half only).
template <class Op>
void plane_to_d24(Op op) {
    pair24(false, true);
    Plane8 p = make_plane();
    // Short-circuit order: plane3 and load run only after the plane exists and op succeeded. The
    // plane starts zeroed.
    if (p && op(view8(p.data())) && plane3(p.data(), D24())) load24(D24());
}

void oil_paint(const EffectCall& c) {
    on_pair([&](const ImageView& s, const ImageView& d) {
        // The radius trunc(f1 x 0.1 + 2) runs from 2 at s1 = 0 to 12 at s1 = 1000.
        return imaging::oil_paint(s, d, trunc(c.fv(1) * 0.1 + 2), trunc(c.fv(2) * 2.55),
                                  paint_flags(c));
    });
}

void watercolor_tint(const EffectCall& c) {
    on_pair([&](const ImageView& s, const ImageView& d) {
        return imaging::watercolour_tint(s, d, c.fv(1) * 0.01, paint_flags(c));
    });
}

void stipple(const EffectCall& c) {
    on_pair([&](const ImageView& s, const ImageView& d) {
        return imaging::stipple(s, d, trunc(c.fv(1)), c.ov(1), c.ov(2), seed_of(c));
    });
}

// The median radius is at least 2.
int dust_radius(const EffectCall& c) { return std::max(2, trunc(c.fv(1))); }

void dust_and_scratches(const EffectCall& c) {
    on_pair([&](const ImageView& s, const ImageView& d) {
        // At s2 = 0 the threshold is 255. At s2 = 1000 it is 255 - 255.9 = -0.9, which truncates
        // toward zero to 0.
        return imaging::dust_and_scratches(s, d, dust_radius(c), trunc(255 - c.fv(2) * 2.559),
                                           c.fv(3) * 0.01, 7);
    });
}

void sharpen(const EffectCall& c) {
    on_pair([&](const ImageView& s, const ImageView& d) {
        return imaging::sharpen(s, d, trunc(c.fv(1)), 7);
    });
}

void sharpen_more(const EffectCall& c) {
    on_pair([&](const ImageView& s, const ImageView& d) {
        return imaging::sharpen_more(s, d, trunc(c.fv(1) * 0.1), c.fv(2) * 0.01, 7);
    });
}

// Unsharp masking runs max(1, trunc(f4 / 10)) times, each pass on the previous result; the
// slider's full range (f4 = 100) gives 10 passes, and sliders beyond it run no more.
constexpr int kMaxUnsharpPasses = 10;
int unsharp_passes(const EffectCall& c) {
    // s4 = 0 gives trunc(0) and is clamped to 1 pass; s4 = 350 gives trunc(3.5) = 3; s4 = 5000
    // gives 50 and is clamped to 10.
    return std::clamp(trunc(c.fv(4) * 0.1), 1, kMaxUnsharpPasses);
}

void unsharp_mask(const EffectCall& c) {
    pair24();
    const ImageView s = view24(S24()), d = view24(D24());
    // Both halves are checked once, so the loop never runs on a missing buffer.
    if (!s.valid() || !d.valid()) return;
    bool ok = false;
    for (int pass = unsharp_passes(c); pass > 0; --pass) {
        ok = imaging::unsharp_mask(s, d, trunc(c.fv(1) * 2.55), c.fv(2) * 0.01,
                                   c.fv(3) * 0.04 + 0.2, 7);
        // A failed pass leaves ok false, so nothing is loaded, even if earlier passes succeeded.
        if (!ok) break;
        // D24 is copied back over S24 (w x h x 3 bytes) so the next pass sharpens the previous
        // result.
        std::copy_n(D24(), c.pixels() * 3, S24());
    }
    if (ok) load24(D24());
}

void crackle(const EffectCall& c) {
    on_pair([&](const ImageView& s, const ImageView& d) {
        return imaging::crackle(s, d, c.ov(1), trunc(c.fv(1)), c.low(3), seed_of(c));
    });
}

void gausy(const EffectCall& c) {
    on_pair([&](const ImageView& s, const ImageView& d) {
        return imaging::gauzy(s, d, c.fv(1) * 0.01, c.fv(2) * 0.01, c.fv(3) * 0.01, c.ov(1));
    });
}

void scribble(const EffectCall& c) {
    on_pair([&](const ImageView& s, const ImageView& d) {
        return imaging::scribble(s, d, c.ov(1), c.low(3), trunc(c.fv(1)), seed_of(c));
    });
}

void emboss(const EffectCall& c) {
    pair24();
    // The grey comes from S24, which pair24 filled with the layer's colour.
    Plane8 g = grey(S24(), 3);
    if (!g) return;
    // Azimuth and elevation in radians, rounded to single precision.
    const auto azimuth = static_cast<float>(c.fv(1) * 3.6 / 360 * 6.28);
    // s1 = 250 gives an azimuth of 25 x 3.6 / 360 x 6.28 = 1.57; s2 = 250 gives an elevation of
    // 0.785.
    const auto elevation = static_cast<float>(c.fv(2) * 3.6 / 360 * 3.14);
    if (imaging::emboss_shade(view8(g.data()), azimuth, elevation, trunc(c.fv(3) * 0.5),
                              view24(S24()), view24(D24())))
        load24(D24());
}

void edge2(const EffectCall& c) {
    pair24();
    Plane8 g = grey(S24(), 3);
    Plane8 p = make_plane();
    if (!g || !p) return;
    // Over s = 0..1000, the three values run from 0.6 to 2.4, from 0.2 to 0.5, and from 0 to 0.18.
    if (imaging::canny_edges(view8(g.data()), view8(p.data()), c.fv(1) * 0.018 + 0.6,
                             c.fv(2) * 0.003 + 0.2, c.fv(3) * 0.003 * 0.6) &&
        plane3(p.data(), D24()))
        load24(D24());
}

void negative(const EffectCall&) {
    on_source([](const ImageView& s) { return imaging::invert_colours(s, 0); });
}

void posterize(const EffectCall&) {
    on_source([](const ImageView& s) { return imaging::posterize(s, 0); });
}

void solarize(const EffectCall&) {
    on_source([](const ImageView& s) { return imaging::solarize(s, 0); });
}

void histogram_stretch(const EffectCall& c) {
    on_source([&](const ImageView& s) {
        return imaging::histogram_stretch(s, c.fv(1), c.fv(2), 15);
    });
}

void halftone(const EffectCall& c) {
    on_source([&](const ImageView& s) {
        // The cell size is at least 1, because trunc(f1 x 0.5) is 0 for s1 below 20.
        return imaging::halftone(s, std::max(1, trunc(c.fv(1) * 0.5)), c.low(3));
    });
}

void color_noise(const EffectCall& c) {
    on_source([&](const ImageView& s) {
        return imaging::colour_noise(s, static_cast<uint32_t>(c.col), trunc(c.fv(1)), c.ov(1),
                                     seed_of(c));
    });
}

void bevel(const EffectCall& c) {
    on_source([&](const ImageView& s) {
        // Sliders 2 to 5 are scaled to 0..255 by 2.559, and slider 6 to 0..500 by 5.
        return imaging::bevel_edge(s, trunc(c.fv(1)), 3, 0, trunc(c.fv(2) * 2.559),
                                   trunc(c.fv(3) * 2.559), trunc(c.fv(4) * 2.559),
                                   trunc(c.fv(5) * 2.559), trunc(c.fv(6) * 5));
    });
}

void grayscale(const EffectCall&) {
    pair24(false, true);
    // The grey is read from the RGBA32 buffer S as it stands (bpp 4), not from S24; only the
    // destination half is made.
    Plane8 g = grey(S(), 4);
    if (g && plane3(g.data(), D24())) load24(D24());
}

void fingerprint(const EffectCall& c) {
    pair24(false, true);
    Plane8 g = grey(S(), 4);
    Plane8 p = make_plane();
    if (!g || !p) return;
    // The edge result goes into its own plane and reaches D24 through plane3 only when the call
    // succeeds.
    if (imaging::fingerprint(view8(g.data()), view8(p.data()), trunc(c.fv(1)),
                             trunc(c.fv(2) * 0.1), c.low(3)) &&
        plane3(p.data(), D24()))
        load24(D24());
}

void hugo_noise(const EffectCall& c) {
    plane_to_d24([&](const ImageView& p) {
        // Over s = 0..1000, the values run from 2 to 6, from 10 to 0, and from 1 to 0.
        return imaging::hugo_noise(p, trunc(c.fv(1) * 0.04 + 2), 10 - c.fv(2) * 0.1,
                                   1 - c.fv(3) * 0.01, seed_of(c));
    });
}

void perlin_noise(const EffectCall& c) {
    plane_to_d24([&](const ImageView& p) {
        // The persistence value 1 - f1 x 0.01 runs from 1 at s1 = 0 to 0 at s1 = 1000.
        return imaging::perlin_noise(p, 1 - c.fv(1) * 0.01, seed_of(c));
    });
}

constexpr RecipeEntry kRecipes[] = {
    {"Oil Paint", oil_paint},
    {"Watercolor Tint", watercolor_tint},
    {"Stipple", stipple},
    {"Dust and Scratches", dust_and_scratches},
    {"Sharpen", sharpen},
    {"Sharpen More", sharpen_more},
    {"Unsharp Mask", unsharp_mask},
    {"Crackle", crackle},
    {"Gausy", gausy},
    {"Scribble", scribble},
    {"Emboss", emboss},
    {"Edge2", edge2},
    {"Negative", negative},
    {"Posterize", posterize},
    {"Solarize", solarize},
    {"Histogram Stretch", histogram_stretch},
    {"Halftone", halftone},
    {"Color Noise", color_noise},
    {"Bevel", bevel},
    {"Grayscale", grayscale},
    {"Fingerprint", fingerprint},
    {"Hugo Noise", hugo_noise},
    {"Perlin Noise", perlin_noise},
};

}  // namespace

// Returns a span over the static table; the catalogue pairs these names with kNames by string
// comparison.
std::span<const RecipeEntry> colour24_recipes() noexcept { return kRecipes; }

}  // namespace vel::effects
