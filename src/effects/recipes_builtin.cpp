// Built-in filters run under their own names.
#include "effects/blocks.h"
#include "effects/recipe_groups.h"

namespace vel::effects {
namespace {

// Filters that mix neighbouring pixels: run on premultiplied colour so that transparent
// pixels do not bleed their hidden colour into the result.
template <const char* Name>
void premultiplied_filter(const EffectCall& c) {
    refresh();
    pre(S());
    if (!own_all(Name, c)) return;
    post(D());
    load(D());
}

// Filters that work pixel by pixel or handle alpha themselves.
template <const char* Name>
void plain_filter(const EffectCall& c) {
    refresh();
    if (own_all(Name, c)) load(D());
}

constexpr char kAntiAlias[] = "Anti Alias";
constexpr char kAdaptiveBlur[] = "Adaptive Blur";
constexpr char kDetailBlur[] = "Detail Blur";
constexpr char kValueBlur[] = "Value Blur";
constexpr char kHyperContrast[] = "Hyper Contrast";
constexpr char kAdjustLab[] = "Adjust Lab";
constexpr char kBasicThreshold[] = "Basic Threshold";
constexpr char kLineArtCleaner[] = "Line Art Cleaner";
constexpr char kBasRelief[] = "Bas Relief";
constexpr char kVignette[] = "Vignette";

constexpr RecipeEntry kEntries[] = {
    {kAntiAlias, premultiplied_filter<kAntiAlias>},
    {kAdaptiveBlur, premultiplied_filter<kAdaptiveBlur>},
    {kDetailBlur, premultiplied_filter<kDetailBlur>},
    {kValueBlur, premultiplied_filter<kValueBlur>},
    {kHyperContrast, plain_filter<kHyperContrast>},
    {kAdjustLab, plain_filter<kAdjustLab>},
    {kBasicThreshold, plain_filter<kBasicThreshold>},
    {kLineArtCleaner, plain_filter<kLineArtCleaner>},
    {kBasRelief, plain_filter<kBasRelief>},
    {kVignette, plain_filter<kVignette>},
};

}  // namespace

std::span<const RecipeEntry> builtin_recipes() noexcept { return kEntries; }

}  // namespace vel::effects
