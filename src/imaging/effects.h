// The numbered effects runner: a list of numbered effects, each with integer slot values,
// run in place over a 4-byte-per-pixel picture whose bytes lie B, G, R, A.
//
// Slot layout of every effect: slot 0 holds the effect number and slot 1 the enabled flag
// (both set by add_effect); slot 2 is reserved; slots 3 and up are the effect's parameters.
// An effect number the runner does not know is refused by add_effect, so a list only ever
// holds runnable effects.
//
// Effects available:
//   5  plasma      3 seed, 4 roughness percent (0 smooth .. 100 rough; more counts as
//                  100), 5..7 red, green, blue,
//                  11 combine mode, 12 colour flag (0: grey plasma tinted by the colour,
//                  nonzero: three independent plasma channels)
//   21 noise       3 seed, 4 density percent (share of grains that get noise), 5 strength
//                  percent, 6 grain size in pixels (0 or 1: single pixels), 7..9 red,
//                  green, blue, 13 combine mode, 14 colour flag (nonzero: each channel
//                  drawn independently, colour ignored)
//   51 rotation    3 angle in degrees (counter-clockwise on screen, rows running down),
//                  4 scale percent (100 = unscaled; 0 or less is treated as 100). The
//                  picture is turned about its centre at its own size; what comes from
//                  outside the picture becomes 0 in all four bytes. Channels are resampled
//                  independently (bilinear), so any channel may carry any plane.
//   19 edges       3 gain (edges x (1 + v / 32)), 4 percent of the original kept, 5 floor
//                  percent (weaker edges count as none); Sobel on each colour channel
//   23 emboss      3 depth 1..256, 4 light azimuth degrees (0 right, 90 above), 5 light
//                  elevation degrees (90 flat grey), 7 percent of the picture's colour kept
//   25 maximum     3 radius (square window, every channel, alpha too)
//   26 minimum     3 radius
//   27 bump        3 depth 1..256, 4 softness (height-map blur radius + 1), 5 brightness
//                  shift percent -25..25; the picture's grey lights its own colours
//   28 colorize    3 hue 0..255 (0 red), 4 saturation 0..255, 5 strength 0..255
// Filters read neighbours outside the picture as the nearest edge pixel and keep alpha
// unless said otherwise.
// The generators are deterministic: the same seed, slots and size give the same pixels.
// Combine modes for generated colour g over pixel p (per channel, bytes):
//   0 normal (g over p by the generated intensity), 1 add, 2 subtract, 3 multiply,
//   4 screen, 5 lighten, 6 darken, 7 difference, 8 average, 9 overlay, 10 exclusion,
//   11 colour burn, 12 replace (g written, alpha set to 255); other values act as 12.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "imaging/image.h"

namespace vel::imaging {

constexpr int kEffectSlots = 32;
constexpr int kMaxEffects = 256;

struct EffectEntry {
    std::array<int32_t, kEffectSlots> slots{};  // slot 0 number, slot 1 enabled
    int number() const { return slots[0]; }
    bool enabled() const { return slots[1] != 0; }
};

// True when the runner implements effect `number`.
bool effect_known(int32_t number);

class EffectRunner {
public:
    // Appends effect `number` (enabled flag as given; disabled effects are kept but
    // skipped). Returns its index, or -1 for an unknown number or a full list.
    int add_effect(int32_t number, int32_t enabled = 1);

    // Sets slot `slot` (3 .. kEffectSlots - 1) of the effect at `index`. False when either
    // is out of range.
    bool set_value(int index, int slot, int32_t value);

    // Runs every enabled effect in order over `image` (bpp 4, bytes B, G, R, A), in place.
    // False for an invalid view (image untouched) or when an effect could not get its
    // working memory (the effects before it have run).
    bool execute_on_image(const ImageView& image) const;

    // The same over packed width x height pixels.
    bool execute_on_image(uint8_t* bgra, int width, int height) const;

    void clear() { effects_.clear(); }
    const std::vector<EffectEntry>& effects() const { return effects_; }

private:
    std::vector<EffectEntry> effects_;
};

// Runs one effect entry over a B, G, R, A image (bpp 4, valid). False for an unknown
// effect number, an invalid view or missing memory.
bool run_effect(const EffectEntry& effect, const ImageView& image);

}  // namespace vel::imaging
