// Hue, saturation and lightness (or value) adjusters over packed RGBA32 pixels, built on the
// colour models of color_models.h. Alpha is kept.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vel::imaging {

// Every pixel goes to HSL; the hue is shifted by `hue_shift` degrees and brought back into
// 0..360 (shifts beyond a full turn count modulo 360), the saturation moves by
// `saturation_percent` / 100 and the lightness by `lightness_percent` / 100, each clamped to
// 0..1; then back to bytes (trunc(255 x channel)). Grey pixels have hue 0 and saturation 0,
// so raising their saturation tints them toward the shifted hue 0.
void hsl_adjust_rgba32(uint8_t* pixels, size_t count, int32_t hue_shift,
                       int32_t saturation_percent, int32_t lightness_percent) noexcept;

// The same through HSV with `value_percent`; a grey pixel (no hue) gets hue and saturation
// 0, so it stays grey and only its value moves.
void hsv_adjust_rgba32(uint8_t* pixels, size_t count, int32_t hue_shift,
                       int32_t saturation_percent, int32_t value_percent) noexcept;

}  // namespace vel::imaging
