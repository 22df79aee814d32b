// Grit: the twenty grain patterns that decide which pixels of a dab may be painted, and
// the placement of the current pattern.
#pragma once

#include <cstdint>

namespace vel::brush {

// Builds the twenty procedural grit buffers for the current brush size from the grit
// cell and grit value arrays, and reloads the drawing length countdown. Nothing happens
// while the buffers or the arrays are missing or the grit size is not positive.
void build_procedural_grit();

// Replaces the grit with windows of a grey picture made from an effect script file or
// a picture file. False (grit unchanged) when the file gives no usable picture.
bool build_grit_from_file(const char* path);

// Fills the twenty buffers with windows of a grey picture (w x h bytes, packed): for
// each buffer, x = draw mod (w - S - 25), then y = draw mod (h - S - 25). A picture not
// larger than S + 25 in both directions supplies no window and is refused (false).
bool grit_from_grey(const uint8_t* grey, int32_t w, int32_t h);

// The buffer number (0..19) holding the current grit position, or -1.
int32_t current_grit_buffer();

// A dab's new grit placement: another buffer and a random offset of up to 24 rows and
// columns; reloads the countdown.
void take_new_grit_placement();

}  // namespace vel::brush
