// The effects catalogue: every effect name the host can ask for, in the order the names
// are compared, each with the recipe that runs it.
#pragma once

#include <cstdint>
#include <span>

#include "effects/effect_call.h"

namespace vel::effects {

struct CatalogueRow {
    const char* name;
    Recipe recipe;  // nullptr: the name is known but its recipe is not built yet
};

// All catalogue names in comparison order, with their recipes.
std::span<const CatalogueRow> catalogue() noexcept;

// The row whose name equals `name` exactly (case, blanks and length); nullptr otherwise.
const CatalogueRow* find_effect(const char* name) noexcept;

// Runs one catalogue effect on the current layer. Returns 0 when either RGBA32 processing
// buffer is missing (nothing done), 1 otherwise (also for a name that is not in the
// catalogue, which changes nothing). The RGB24 pair is freed before returning. May throw
// std::bad_alloc from a recipe (the pair is still freed).
int32_t image_process(const char* name, int32_t seed, const int32_t sliders[6],
                      const int32_t options[8], int32_t red, int32_t green, int32_t blue,
                      const char* path);

}  // namespace vel::effects
