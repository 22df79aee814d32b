// The merge core: compositing rectangles of RGBA64 planes with the blend function, and
// the layer merges built on it.
#pragma once

#include <cstdint>

#include "engine/page.h"

namespace vel::compose {

// Applies the blend function to every pixel of a width x height rectangle: source pixel
// (sx + c, sy + r) of `src` (row stride `src_stride` 16-bit units) onto destination
// pixel (dx + c, dy + r) of `dst`. `mask` is addressed exactly like the source and is
// used only when mask_mode is 38 ("Layer Mask"). Rows from 0 upward, columns from 0
// upward. No clipping: the rectangle must lie inside both planes. Opacity is 0..256.
void merge_pixels(const uint16_t* src, int sx, int sy, int width, int height, int src_stride,
                  const uint16_t* mask, uint16_t* dst, int dx, int dy, int dst_stride, int32_t mode,
                  int32_t mask_mode, int32_t opacity, bool alpha_lock);

// Merges a page-sized RGBA32 picture (rows of page width x 4 bytes) into a page-sized
// layer, each byte widened to byte x 256, over the whole page with no mask plane.
// Returns false (nothing merged) when the layer is not page-sized or a buffer is missing.
bool merge_rgba32(const uint8_t* picture, LayerRecord& layer, int32_t mode, int32_t mask_mode,
                  int32_t opacity, bool alpha_lock);

// The layer that masks layer n by the layer-mask rule, or nullptr: slot n + 1 when n is
// below the top layer number and that slot holds page-sized pixels, is visible and has
// the "Layer Mask" mode.
const LayerRecord* layer_mask_for(int n);

// The merge operations behind the exports. Every one clips to the page and skips layers
// that are not page-sized.
void merge_layer(int n, int m);
void merge_layer_into_rect(int n, uint16_t* dst, int x, int y, int width, int height);
void merge_layer_into(int n, uint16_t* dst);
void merge_rect(uint16_t* dst, int x, int y, int width, int height);
void merge(uint16_t* dst);
// Merges the paint layer into layer n; false when either is missing. The caller clears
// the paint layer after a merge.
bool merge_paint_layer(int n);
int color_at_merged(int x, int y);

// Loads a page-sized RGBA32 picture into layer n through the merge core: optionally
// weighted by mask and texture first, the layer cleared through the mask, then merged
// as "Normal" at opacity 255 with the layer's alpha lock.
void load_rgba32_layer_merged(uint8_t* src, int n, int width, int height, int use_mask);

}  // namespace vel::compose
