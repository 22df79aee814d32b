// Neighbourhood filters into D, and "Drop Shadow". Filters that mix neighbouring pixels of
// different alphas run on premultiplied colour (the pre/post kind); the others use S as the
// caller last left it.
#include <cstdint>

#include "effects/blocks.h"
#include "effects/neighbour_params.h"
#include "effects/recipe_groups.h"
#include "engine/transfer.h"
#include "imaging/blur.h"
#include "imaging/drop_shadow.h"
#include "imaging/geometry.h"
#include "imaging/mean_filters.h"
#include "imaging/mosaic.h"
#include "imaging/motion_blur.h"
#include "imaging/rank_filters.h"

namespace vel::effects {
namespace {

using imaging::ImageView;

// refresh; pre(S); the operation S -> D; on success post(D); load(D).
template <class Op>
void pre_post(Op op) {
    refresh();
    pre(S());
    if (op(view32(S()), view32(D()))) {
        post(D());
        load(D());
    }
}

// The operation on S as it is -> D; on success load(D).
template <class Op>
void as_is(Op op) {
    if (op(view32(S()), view32(D()))) load(D());
}

void blur(const EffectCall& c) {
    // A 3 x 3 box blended with the picture by trunc(f1) percent.
    const int percent = trunc(c.fv(1));
    pre_post([&](const ImageView& s, const ImageView& d) {
        return imaging::box_blur(s, d, 1, float(percent) / 100.0f);
    });
}

void blur_more(const EffectCall& c) {
    const int radius = trunc(c.fv(1) * 0.2);
    const double strength = c.fv(2) * 0.01;
    pre_post([&](const ImageView& s, const ImageView& d) {
        return imaging::box_blur(s, d, radius, float(strength));
    });
}

void gaussian(const EffectCall& c) {
    const double sigma = gaussian_radius(c);
    pre_post([&](const ImageView& s, const ImageView& d) { return imaging::gaussian_blur(s, d, sigma); });
}

void motion(const EffectCall& c) {
    const double angle = motion_angle(c), length = motion_length(c);
    const int samples = trunc(c.fv(3));
    pre_post([&](const ImageView& s, const ImageView& d) {
        return imaging::motion_blur(s, d, angle, length, samples, imaging::MotionMode::Linear);
    });
}

void around_centre(const EffectCall& c, imaging::MotionMode mode) {
    const double amount = c.fv(1) * 0.2;
    const int samples = trunc(c.fv(2));
    pre_post([&](const ImageView& s, const ImageView& d) {
        return imaging::motion_blur(s, d, 0, amount, samples, mode);
    });
}
void radial(const EffectCall& c) { around_centre(c, imaging::MotionMode::Radial); }
void zoom(const EffectCall& c) { around_centre(c, imaging::MotionMode::Zoom); }

void mosaic(const EffectCall& c) {
    refresh();
    pre(S());
    if (imaging::mosaic(view32(S()), mosaic_cell(c))) {
        post(S());
        load(S());
    }
}

template <imaging::MeanKind kind>
bool mean(const ImageView& s, const ImageView& d, int radius) {
    return imaging::mean_filter(s, d, radius, kind);
}
template <imaging::RankKind kind>
bool rank(const ImageView& s, const ImageView& d, int radius) {
    return imaging::rank_filter(s, d, radius, kind);
}

template <bool (*op)(const ImageView&, const ImageView&, int)>
void window_pre_post(const EffectCall& c) {
    const int radius = window_radius(c);
    pre_post([&](const ImageView& s, const ImageView& d) { return op(s, d, radius); });
}
template <bool (*op)(const ImageView&, const ImageView&, int)>
void window_as_is(const EffectCall& c) {
    const int radius = window_radius(c);
    as_is([&](const ImageView& s, const ImageView& d) { return op(s, d, radius); });
}

// The picture with its shadow, drawn into D and loaded. D is cleared first and nothing is
// loaded when no picture came back: drawn over whatever an earlier effect left in D, the
// translucent shadow and the uncovered corners would carry that effect's pixels into the
// layer.
void drop_shadow(const EffectCall& c) {
    imaging::Picture shadow;
    const ImageView d = view32(D());
    if (!d.valid() ||
        !imaging::drop_shadow(view32(S()), trunc(c.fv(1)), trunc(c.fv(2)), 0, 0,
                              trunc(c.fv(3) * 3.59), true, shadow) ||
        shadow.empty())
        return;
    // The picture's top-left page-sized part, drawn over the cleared D.
    const ImageView part{shadow.pixels.data(), c.w, c.h, 4,
                         static_cast<ptrdiff_t>(shadow.width) * 4};
    engine::clear_rgba32(D(), c.stride, 0, 0, 0, 0);
    imaging::overlay(d, part, 0, 0, 1.0, imaging::OverlayMode::AlphaOver);
    load(D());
}

constexpr RecipeEntry kRecipes[] = {
    {"Blur", blur},
    {"Blur More", blur_more},
    {"Gaussian Blur", gaussian},
    {"Motion Blur", motion},
    {"Radial Blur", radial},
    {"Zoom Blur", zoom},
    {"Mosaic", mosaic},
    {"Arithmetic Mean", window_pre_post<mean<imaging::MeanKind::Arithmetic>>},
    {"Midpoint", window_pre_post<rank<imaging::RankKind::Midpoint>>},
    {"Geometric Mean", window_as_is<mean<imaging::MeanKind::Geometric>>},
    {"Harmonic Mean", window_as_is<mean<imaging::MeanKind::Harmonic>>},
    {"Maximum2", window_as_is<rank<imaging::RankKind::Maximum>>},
    {"Minimum2", window_as_is<rank<imaging::RankKind::Minimum>>},
    {"Median", window_as_is<rank<imaging::RankKind::Median>>},
    {"Drop Shadow", drop_shadow},
};

}  // namespace

std::span<const RecipeEntry> neighbour_recipes() noexcept { return kRecipes; }

}  // namespace vel::effects
