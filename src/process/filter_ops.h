// The small exported image operations built on the processing buffers and the imaging
// layer: photo pop, displacement bump, push warp, and the blur of a host RGB24 buffer.
#pragma once

#include <cstdint>

namespace vel::process {

// Sharpens the current layer's colour (imaging::sharpen level 5, red, green and blue), then
// runs "Hyper Contrast" at value 1 (when the low byte of `flag` is 1) and at `contrast`,
// each loaded into the layer through mask and texture, then scales the saturation by
// (saturation - 50) x 0.04 + 1 above 50, saturation x 0.06 - 2 otherwise (50: unchanged;
// factors below 0 make grey) and loads that. Returns 1 when the last load ran, 0 when the
// RGBA32 source buffer or a page-sized current layer is missing. Steps whose buffers are
// missing are skipped.
int32_t photo_pop(int32_t contrast, double saturation, int32_t flag);

// Tiles the picture of the effect script file `path` over the page, takes its grey as a
// bump map and displaces the (premultiplied) RGBA32 source buffer by it into the
// destination (imaging::bump_displacement, bilinear, `amount` pixels at most, `colour`
// R | G << 8 | B << 16 | A << 24 where the source runs out); the result is unpremultiplied
// and loaded into the current layer through mask and texture. Nothing without both RGBA32
// buffers or when the script cannot be loaded or drawn. May throw std::bad_alloc.
void displacement_bump(const char* path, double amount, int32_t colour);

// Blurs a packed RGB24 host buffer in place: box radius radius / 5 (at least 1), blended by
// strength / 100. False when the blur could not run (buffer unchanged).
bool blur_more_rgb24(uint8_t* pixels, int32_t width, int32_t height, int32_t radius,
                     int32_t strength);

// Premultiplies the RGBA32 source buffer in place (it stays so), pushes it from (x1, y1)
// toward (x2, y2) into the destination (imaging::push_warp), unpremultiplies that and loads
// it into the current layer through mask and texture. Nothing without both buffers.
void warp_point_to_point(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace vel::process
