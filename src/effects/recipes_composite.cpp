#include "effects/recipe_groups.h"

namespace vel::effects {

std::span<const RecipeEntry> composite_recipes() noexcept { return {}; }

}  // namespace vel::effects
