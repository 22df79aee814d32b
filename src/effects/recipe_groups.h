// The catalogue's recipes, one group per file. Each group lists the names it runs; the
// catalogue (catalogue.cpp) puts every name in its place in the comparison order.
#pragma once

#include <span>

#include "effects/effect_call.h"

namespace vel::effects {

// Built-in filters under their own names (recipes_builtin.cpp).
std::span<const RecipeEntry> builtin_recipes() noexcept;
// Adjustments of the layer taken into S (recipes_adjust.cpp).
std::span<const RecipeEntry> adjust_recipes() noexcept;
// Colour-only effects on the RGB24 pair (recipes_colour24.cpp).
std::span<const RecipeEntry> colour24_recipes() noexcept;
// Neighbourhood filters into D, and "Drop Shadow" (recipes_neighbour.cpp).
std::span<const RecipeEntry> neighbour_recipes() noexcept;
// Drawing-style and photo effects chaining filters and blend modes (recipes_composite.cpp).
std::span<const RecipeEntry> composite_recipes() noexcept;
// Warps through the transform pipeline and the four-corner warps (recipes_warp.cpp).
std::span<const RecipeEntry> warp_recipes() noexcept;
// One pass of a numbered effect on the layer (recipes_script.cpp).
std::span<const RecipeEntry> script_recipes() noexcept;

}  // namespace vel::effects
