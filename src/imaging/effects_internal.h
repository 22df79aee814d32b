// The numbered effects' run functions, one family per file, collected by the runner's
// table in effects.cpp. Each runs on a valid 4-byte B, G, R, A view in place and returns
// false only when its working memory cannot be had (the picture is then unchanged).
#pragma once

#include "imaging/effects.h"

namespace vel::imaging::numbered {

// Neighbourhood filters (effects_filters.cpp).
bool run_edge(const EffectEntry& e, const ImageView& image);      // 19
bool run_emboss(const EffectEntry& e, const ImageView& image);    // 23
bool run_maximum(const EffectEntry& e, const ImageView& image);   // 25
bool run_minimum(const EffectEntry& e, const ImageView& image);   // 26
bool run_bump(const EffectEntry& e, const ImageView& image);      // 27
bool run_colorize(const EffectEntry& e, const ImageView& image);  // 28

}  // namespace vel::imaging::numbered
