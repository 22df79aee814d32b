// The selection and fill tools: the flood fill and the magic wand from a seed point, and
// the rectangle and ellipse selections.
//
// The fill and the wand copy the current layer into the processing source buffer (8 bits
// per channel), find the region there (imaging/region.h: squared RGB distance, four-way
// connectivity), mark it with a key colour that no pixel has, and bring the result back
// into the current layer through the mask-aware load, or into the mask through the
// builders of mask_build.h. The buffer is freed before they return.
//
// Tolerance f is in 1/500 percent: region finding uses t = trunc(f x 0.00002 x 195075), a
// squared RGB distance (negative f counts as 0, f above 50000 as 50000); the range tests
// use the percentage f / 500. Amounts d are percentages, limited to 0..100, and become the
// mask amount trunc(d x 2.559).
#pragma once

#include <cstdint>

namespace vel::mask {

// The region distance for a host tolerance f (1/500 percent), 0..195075.
int32_t region_tolerance(int32_t f) noexcept;
// The mask amount for an amount percentage d (limited to 0..100): trunc(d x 2.559).
int32_t amount_from_percent(int32_t d) noexcept;

// Paints or erases a region of the current layer in the fill colour (bytes r, g, b); the
// mode names are "Paint Non-connected", "Erase Non-connected", "Paint Connected",
// "Erase Connected", "Paint Alpha Connected" and "Paint Alpha Non-Connected". A seed
// outside the page, a null or unknown mode name does nothing.
void flood_fill(int32_t r, int32_t g, int32_t b, int32_t x, int32_t y, int32_t f,
                const char* mode);

// Marks a region in the mask with the amount for d percent; the mode names are
// "Non-connected", "Color Range", "Luminance Range", "Hue Range", "Connected",
// "Alpha Connected" and "Alpha Non-connected". A seed outside the page, a null or unknown
// mode name does nothing.
void wand(int32_t x, int32_t y, int32_t f, int32_t d, const char* mode);

// Draws a rectangle (corners in any order, edges included) or the filled ellipse in the
// bounding box of the two corners (radii at least 2) into the mask with the amount for d
// percent. The whole mask passes through its 8-bit picture on the way, so every other value
// keeps only its high byte (values from 0xff00 up become 65535).
void rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d);
void ellipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t d);

}  // namespace vel::mask
