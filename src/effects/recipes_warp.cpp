// Warps through the transform pipeline and the four-corner warps.
//
// Pipeline warps: refresh; pre(S); the transform from S into D (bicubic, background the
// call's colour at alpha 0); on success post(D); load(D). The "as is" warps use S as the
// caller left it and skip refresh and pre, but still post(D). "Frosted Glass" samples the
// nearest pixel and loads D without post.
//
// Corner warps: refresh; pre(S); D cleared to the call's colour at alpha 0; the quadrilateral
// of S's corners mapped onto the recipe's corners; on success post(D); load(D). What the
// warp does not cover stays transparent.
#include "effects/blocks.h"
#include "effects/recipe_groups.h"
#include "engine/transfer.h"
#include "imaging/warp.h"

namespace vel::effects {
namespace {

using imaging::Transform;
using imaging::TransformKind;

// Decides only whether refresh and pre(S) run first; whether post runs is set by unpremultiply.
enum class Start { Refresh, AsIs };

// One transform per pipeline. On failure it returns after any refresh and pre, so D is neither
// posted nor loaded.
void pipeline_warp(const EffectCall& c, const Transform& t, Start start, int32_t edge_code = 0,
                   imaging::WarpSampling sampling = imaging::WarpSampling::Bicubic,
                   bool unpremultiply = true) {
    if (start == Start::Refresh) {
        refresh();
        pre(S());
    }
    imaging::WarpPipeline pipeline;
    pipeline.add(t, imaging::warp_edge_from_code(edge_code));
    // 0xFF112233 becomes 0x00112233.
    const uint32_t background = static_cast<uint32_t>(c.col) & 0xFFFFFFu;  // alpha 0
    if (!pipeline.process(view32(S()), view32(D()), sampling, background)) return;
    if (unpremultiply) post(D());
    load(D());
}

// A percentage of c.R: fv 25 with R 400 gives 100. The value is always whole though returned as
// double.
double radius(const EffectCall& c, int k) { return trunc(c.fv(k) * 0.01 * c.R); }

void elliptical(const EffectCall& c) {
    // Radii are percentages of width and height: fv(1) 50 on width 300 gives 150. ov(1) is the
    // edge code.
    pipeline_warp(c,
                  {TransformKind::Elliptical, double(trunc(c.fv(1) * 0.01 * c.w)),
                   double(trunc(c.fv(2) * 0.01 * c.h)), 0, 0},
                  Start::Refresh, c.ov(1));
}
void lens(const EffectCall& c) {
    pipeline_warp(c, {TransformKind::Lens, radius(c, 1), 0, 0}, Start::Refresh);
}
void marble(const EffectCall& c) {
    // None of the three is truncated: fv(1) 10 gives 1.0, and fv(2) 10 gives 11.
    pipeline_warp(c,
                  {TransformKind::Marble, c.fv(1) * 0.05 + 0.5, c.fv(2) * 0.8 + 3,
                   c.fv(3) * 0.8 + 3},
                  Start::Refresh);
}
void pinch(const EffectCall& c) {
    pipeline_warp(c,
                  {TransformKind::Pinch, radius(c, 1), double(trunc(c.fv(2))),
                   double(c.c_w(c.fv(3))), double(c.c_h(c.fv(4)))},
                  Start::Refresh);
}
void ripple(const EffectCall& c) {
    pipeline_warp(c,
                  {TransformKind::Ripple, radius(c, 1), double(trunc(c.fv(2))),
                   double(trunc(c.fv(3))), double(c.c_w(c.fv(4))), double(c.c_h(c.fv(5)))},
                  Start::Refresh, c.ov(1));
}
void spin(const EffectCall& c) {
    // The angle is trunc(fv x 3.6 - 180): 50 gives 0, 100 gives 180 and 0 gives -180. Spin Wave
    // uses the same mapping.
    pipeline_warp(c,
                  {TransformKind::Spin, radius(c, 1), double(trunc(c.fv(2) * 3.6 - 180)),
                   double(c.c_w(c.fv(3))), double(c.c_h(c.fv(4)))},
                  Start::Refresh);
}
void spin_wave(const EffectCall& c) {
    pipeline_warp(c,
                  {TransformKind::SpinWave, radius(c, 1), double(trunc(c.fv(2) * 3.6 - 180)),
                   double(trunc(c.fv(3))), double(c.c_w(c.fv(4))), double(c.c_h(c.fv(5)))},
                  Start::Refresh);
}
void wave(const EffectCall& c) {
    // The first parameter is not truncated, so fv(1) 7 gives 1.4. Zig Zag builds its parameters
    // the same way.
    pipeline_warp(c, {TransformKind::Wave, c.fv(1) * 0.2, double(trunc(c.fv(2)))},
                  Start::Refresh, c.ov(1));
}
void zig_zag(const EffectCall& c) {
    pipeline_warp(c, {TransformKind::ZigZag, c.fv(1) * 0.2, double(trunc(c.fv(2)))},
                  Start::Refresh, c.ov(1));
}
void offset(const EffectCall& c) {
    // Offset and Wow skip refresh and pre, yet post still runs on D, because unpremultiply keeps
    // its default.
    pipeline_warp(c,
                  {TransformKind::Offset, double(c.c_w(c.fv(1))), double(c.c_h(c.fv(2)))},
                  Start::AsIs, c.ov(1));
}
void wow(const EffectCall& c) {
    pipeline_warp(c, {TransformKind::Wow, radius(c, 1)}, Start::AsIs, c.ov(1));
}
void frosted_glass(const EffectCall& c) {
    // trunc(fv(1) x 0.5), so 25 gives 12. The call's seed goes in as the second parameter.
    pipeline_warp(c, {TransformKind::Random, double(trunc(c.fv(1) * 0.5)), double(c.seed)},
                  Start::AsIs, 0, imaging::WarpSampling::Nearest, false);
}

// Corner offsets: 50 means no movement.
int32_t x_of(const EffectCall& c, float f) { return trunc(c.w * 0.01 * (50 - f)); }
// With h 100 and f 20 this gives 30, and any f above 50 gives a negative offset.
int32_t y_of(const EffectCall& c, float f) { return trunc(c.h * 0.01 * (50 - f)); }

// Destination corners bottom left, top left, top right, bottom right.
struct Corners {
    // The pairs follow the source corners in corner_warp, so equal values leave the picture in
    // place.
    double xy[8];
};

void corner_warp(const EffectCall& c, const Corners& to) {
    refresh();
    pre(S());
    // Without D it returns after pre(S), with nothing cleared or loaded.
    if (!D()) return;
    engine::clear_rgba32(D(), c.stride, c.red, c.green, c.blue, 0);
    const double w1 = c.w - 1, h1 = c.h - 1;
    const double from[8] = {0, h1, 0, 0, w1, 0, w1, h1};
    if (!imaging::polygon_warp(view32(S()), view32(D()), from, to.xy)) return;
    post(D());
    load(D());
}

void perspective(const EffectCall& c) {
    const double w1 = c.w - 1, h1 = c.h - 1;
    const double x2 = x_of(c, c.fv(2)), x4 = x_of(c, c.fv(4));
    const double y1 = y_of(c, c.fv(1)), y3 = y_of(c, c.fv(3));
    // y1 pulls in the left edge's corners, y3 the right's, x2 the top's and x4 the bottom's. All
    // at 50 reproduce the source corners.
    corner_warp(c, {{x4, h1 - y1, x2, y1, w1 - x2, y3, w1 - x4, h1 - y3}});
}
void warp(const EffectCall& c) {
    const double w1 = c.w - 1, h1 = c.h - 1;
    const double x1 = x_of(c, c.fv(1)), x2 = x_of(c, c.fv(2)), x3 = x_of(c, c.fv(3)),
                 x4 = x_of(c, c.fv(4));
    const double y1 = y_of(c, c.fv(1)), y2 = y_of(c, c.fv(2)), y3 = y_of(c, c.fv(3)),
                 y4 = y_of(c, c.fv(4));
    // Each slider moves one corner in both axes: fv(1) bottom left, fv(2) top left, fv(3) top
    // right, fv(4) bottom right.
    corner_warp(c, {{x1, h1 - y1, x2, y2, w1 - x3, y3, w1 - x4, h1 - y4}});
}
void stretch(const EffectCall& c) {
    const double w1 = c.w - 1, h1 = c.h - 1;
    const double x1 = x_of(c, c.fv(1)), y2 = y_of(c, c.fv(2));
    // Symmetric: x1 moves both side edges in and y2 moves both top and bottom.
    corner_warp(c, {{x1, h1 - y2, x1, y2, w1 - x1, y2, w1 - x1, h1 - y2}});
}
void vertical_pivot(const EffectCall& c) {
    const double w1 = c.w - 1, h1 = c.h - 1;
    const double y1 = y_of(c, c.fv(1)), y3 = y_of(c, c.fv(3));
    // These are plain percentages, not x_of offsets. fv(2) 0 and fv(4) 100 keep the sides in
    // place, and fv(2) 10 on width 200 moves the left edge in by 20.
    const double left = trunc(c.w * double(c.fv(2)) * 0.01);
    const double right = trunc(c.w * (100 - double(c.fv(4))) * 0.01);
    corner_warp(c, {{left, h1 - y1, left, y1, w1 - right, y3, w1 - right, h1 - y3}});
}
void horizontal_pivot(const EffectCall& c) {
    const double w1 = c.w - 1, h1 = c.h - 1;
    const double x1 = x_of(c, c.fv(1)), x3 = x_of(c, c.fv(3));
    const double top = trunc(c.h * double(c.fv(2)) * 0.01);
    const double bottom = trunc(c.h * (100 - double(c.fv(4))) * 0.01);
    corner_warp(c, {{x3, h1 - bottom, x1, top, w1 - x1, top, w1 - x3, h1 - bottom}});
}
void skew(const EffectCall& c) {
    const double w1 = c.w - 1, h1 = c.h - 1;
    const double x2 = x_of(c, c.fv(2)), x4 = x_of(c, c.fv(4));
    const double y1 = y_of(c, c.fv(1)), y3 = y_of(c, c.fv(3));
    // Unlike perspective, the left x are negated and the bottom y are added, so those corners move
    // outward. 50 still means no movement.
    corner_warp(c, {{-x4, h1 + y1, -x2, y1, w1 - x2, y3, w1 - x4, h1 + y3}});
}

constexpr RecipeEntry kRecipes[] = {
    {"Elliptical", elliptical},
    {"Lens", lens},
    {"Marble", marble},
    {"Offset", offset},
    {"Perspective", perspective},
    {"Warp", warp},
    {"Stretch", stretch},
    {"Vertical Pivot", vertical_pivot},
    {"Horizontal Pivot", horizontal_pivot},
    {"Skew", skew},
    {"Pinch", pinch},
    {"Ripple", ripple},
    {"Spin", spin},
    {"Spin Wave", spin_wave},
    {"Wave", wave},
    {"Wow", wow},
    {"Zig Zag", zig_zag},
    {"Frosted Glass", frosted_glass},
};

}  // namespace

std::span<const RecipeEntry> warp_recipes() noexcept { return kRecipes; }

}  // namespace vel::effects
