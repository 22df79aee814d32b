// Page geometry that rebuilds every layer at a new size: resize with a named filter,
// canvas resize with an anchor, crop and quarter turns.
//
// Each operation reads every layer from 1 up at the page size in force, computes its new
// picture through 8 bits per channel (the low byte of each 16-bit channel becomes 0) and
// gives the layer that picture at the new size. Layer 0 (the trace layer) is never
// touched. Two scratch buffers (old size and new size, RGBA32) are made once per call and
// serve every layer; when either cannot be had nothing changes. The page's recorded size
// does not change: the host follows the call with VEL_NewSize giving the new size, and
// then makes the processing buffers again.
//
// What the host sees for each layer:
// - rebuilt: the layer holds the new picture at the new size; its options (visibility,
//   opacity, blend mode and name, alpha lock) are those it had. The new picture is loaded
//   as a whole (the alpha lock does not apply to it), and a pixel whose alpha is 0 comes
//   out transparent black, as every RGBA32 load gives it.
// - left as it was, with its old size and pixels, while the others are rebuilt: a layer
//   whose size is not the page's, and a layer whose new pixels cannot be allocated (the
//   undo history is first asked to give memory back). The old pixels are released only
//   once the new ones exist, so a failure never loses a layer. The error detail
//   (VEL_GetLastErrorDetail) names the last such layer; page-sized operations refuse it
//   after VEL_NewSize until the host re-creates it.
//
// Sizes and rectangles are checked first and refused with nothing changed: each new side
// must be 1..10000, a crop rectangle must lie inside the page with right > left and
// bottom > top, and a resize needs a filter name the engine knows (exact match).
#pragma once

namespace vel::document {

// Every layer resampled to width x height with the named resize: "Area Average",
// "Nearest Neighbor", "Bilinear", "Bicubic" or one of the fourteen filters of
// imaging::Filter ("Lanczos3", "B-Spline", "Cubic 1" ...), compared exactly, case and
// spaces included.
void resize_layers(int width, int height, const char* filter);

// Every layer placed on a canvas of width x height at the anchor's offset
// (process::anchor_offset; an unknown anchor places at the top left), its pixels copied as
// they are, alpha included. The new area is opaque white in layer 1 (the background) and
// transparent black in every other layer; what falls outside the new canvas is dropped.
void resize_canvas(int width, int height, const char* anchor);

// Every layer cut to left <= x < right, top <= y < bottom.
void crop_layers(int left, int top, int right, int bottom);

// Every layer turned a quarter: clockwise (a right turn) or counter-clockwise (a left
// turn). The new width is the old height.
void turn_layers(bool clockwise);

}  // namespace vel::document
