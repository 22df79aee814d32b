// Making, clearing and softening the paint layer (engine/paint_layer_plane.h), and the
// alpha utilities that other subsystems call.
#pragma once

#include <cstdint>

#include "engine/page.h"
#include "engine/paint_layer_plane.h"

namespace vel::brush {

// Allocates and clears the paint layer when missing, then sets its opacity and, when a
// name is given, its mode (`mode`, the blend code of `mode_name`).
void create_paint_layer(int32_t percent, const char* mode_name, int32_t mode);
void clear_paint_layer() noexcept;
void clear_paint_layer_old();
void delete_paint_layer() noexcept;
// Softens the alpha edges of the paint layer. False when nothing was changed.
bool blur_paint_layer_alpha();

// Widens the paint rectangle to cover (x0, y0)-(x1, y1), x1 and y1 exclusive.
void widen_paint_rect(LayerRecord& layer, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// Every pixel of the current layer with alpha below 256 becomes (r, g, b) x 257, alpha 0.
void set_color_alpha(int32_t r, int32_t g, int32_t b);
// In a host RGBA32 buffer, every pixel with alpha byte 0 takes colour bytes r, g, b.
void set_color_alpha_rgba(uint8_t* buffer, int32_t width, int32_t height, int32_t r, int32_t g,
                          int32_t b);
// In a page-sized host RGBA32 buffer, every pixel of colour (r, g, b) gets alpha byte 0.
void set_alpha_from_color(uint8_t* buffer, int32_t r, int32_t g, int32_t b);

}  // namespace vel::brush
