// Geometry on plain image operands: crop, quarter turns, flips, overlay.
//
// Every operation checks its views (ImageView::valid) and returns false, writing nothing,
// when a view is invalid, the bytes per pixel differ, sizes do not fit, or a source and
// destination that must be distinct overlap in memory.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Copies the rectangle left <= x < right, top <= y < bottom of src into dst, which must be
// exactly (right - left) x (bottom - top). The rectangle must lie inside src.
bool crop(const ImageView& src, int left, int top, int right, int bottom, const ImageView& dst);

enum class QuarterTurn : int32_t {
    Clockwise,         // a right turn
    CounterClockwise,  // a left turn
    Half,              // two turns
};

// Turns src into dst. For a quarter turn dst is src.height x src.width, for a half turn
// src.width x src.height.
bool rotate_quarter(const ImageView& src, const ImageView& dst, QuarterTurn turn);
// A quarter turn of RGBA64 pixels (bpp 8) that keeps 8 bits per channel on the way, the
// same as narrowing to RGBA32, turning and widening again: each channel keeps its high byte
// and a pixel whose alpha high byte is 0 becomes all 0. src and dst must not overlap.
bool rotate_quarter_rgba64_8bit(const ImageView& src, const ImageView& dst, bool clockwise);

// Mirrors left and right, in place.
bool flip_horizontal(const ImageView& image);
// Mirrors top and bottom, in place.
bool flip_vertical(const ImageView& image);

enum class OverlayMode : int32_t {
    // dst = src x opacity + dst x (1 - opacity) on every byte, alpha included. At opacity
    // 1 this is a plain copy; the mode for every bytes-per-pixel value.
    Copy = 0,
    // 4-byte pixels: src is composited over dst through its alpha times the opacity
    // (straight, not premultiplied, colours). Other pixel sizes behave as Copy.
    AlphaOver = 1,
};

// Draws src onto dst with its top-left corner at (x, y) of dst (either may be negative);
// whatever falls outside dst is dropped. Opacity is clamped to 0..1. Succeeds (changing
// nothing) when src lies wholly outside dst.
bool overlay(const ImageView& dst, const ImageView& src, int x, int y, double opacity,
             OverlayMode mode = OverlayMode::Copy);

}  // namespace vel::imaging
