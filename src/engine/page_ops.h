// The layer table operations. The page's life cycle, creating and selecting layers and
// setting their options belong to the document (document/document.h).
#pragma once

#include <cstdint>

#include "engine/page.h"

namespace vel::engine {

void delete_layer(int n) noexcept;
int layer_count() noexcept;
void swap_layers(int a, int b);

// The current layer when one is selected and still holds pixels; otherwise nullptr.
LayerRecord* current_layer();
// current_layer() for a call the host made: a refusal says why there is none.
LayerRecord* host_current_layer();
// host_current_layer() for page-sized operations: also refuses a layer whose size differs
// from the page (after a page resize, before the layers are re-created).
LayerRecord* host_page_current();

// The opacity weight for a host percentage limited to 0..100: trunc(percent x 2.56).
uint16_t opacity_from_percent(int percent) noexcept;

void recompute_top_layer() noexcept;

// Returns the page data (layer table, mask, texture and paint layer planes, dirty
// rectangle) to its load-time values, freeing every plane.
void reset() noexcept;

// Layer-wide alpha operations; each walks the layer's own width and height.
void invert_alpha(int n);
void invert_alpha_rgba32(uint8_t* buffer);
void set_layer_alpha(int n, int alpha);
void normalize_layer_alpha(int n);

}  // namespace vel::engine
