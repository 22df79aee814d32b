// Effects that are one pass of a numbered effect on the layer: take; the pass on S; on
// success load(S). "Minimum" refreshes and runs on premultiplied colour instead.
#include "effects/blocks.h"
#include "effects/recipe_groups.h"

namespace vel::effects {
namespace {

void colorize(const EffectCall& c) {
    take();
    if (script(S(), 28,
               {{3, trunc(c.fv(1) * 2.55)}, {4, trunc(c.fv(2) * 2.55)}, {5, trunc(c.fv(3) * 2.55)}}))
        load(S());
}

void edge(const EffectCall& c) {
    take();
    if (script(S(), 19, {{3, trunc(c.fv(1) * 2.55)}, {4, trunc(c.fv(2))}, {5, trunc(c.fv(3))}}))
        load(S());
}

void bump(const EffectCall& c) {
    take();
    if (script(S(), 27,
               {{3, trunc(c.fv(1) * 2.55 + 1)},
                {4, trunc(c.fv(2) * 0.5 + 1)},
                {5, trunc(c.fv(3) * 0.5 - 25)}}))
        load(S());
}

void emboss2(const EffectCall& c) {
    take();
    if (script(S(), 23,
               {{3, trunc(c.fv(1) * 2.55 + 1)},
                {4, trunc(c.fv(2) * 3.6)},
                {5, trunc(c.fv(3) * 1.8)},
                {7, trunc(c.fv(4))}}))
        load(S());
}

void maximum(const EffectCall& c) {
    take();
    if (script(S(), 25, {{3, trunc(c.fv(1) * 0.25 + 1)}})) load(S());
}

void minimum(const EffectCall& c) {
    refresh();
    pre(S());
    if (!script(S(), 26, {{3, trunc(c.fv(1) * 0.25 + 1)}})) return;
    post(S());
    load(S());
}

constexpr RecipeEntry kRecipes[] = {
    {"Colorize", colorize}, {"Edge", edge},       {"Bump", bump},
    {"Emboss2", emboss2},   {"Maximum", maximum}, {"Minimum", minimum},
};

}  // namespace

std::span<const RecipeEntry> script_recipes() noexcept { return kRecipes; }

}  // namespace vel::effects
