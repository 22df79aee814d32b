#include "effects/recipe_groups.h"

namespace vel::effects {

std::span<const RecipeEntry> neighbour_recipes() noexcept { return {}; }

}  // namespace vel::effects
