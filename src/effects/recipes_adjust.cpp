#include "effects/recipe_groups.h"

namespace vel::effects {

std::span<const RecipeEntry> adjust_recipes() noexcept { return {}; }

}  // namespace vel::effects
