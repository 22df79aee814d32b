// Drawing on plain image operands: solid rectangles, anti-aliased filled ellipses and
// multi-stop linear and radial gradient fills, on 1-, 3- and 4-byte pictures.
//
// Coordinates are picture pixels; the centre of pixel (x, y) is the point (x, y), so pixel
// (x, y) covers [x - 0.5, x + 0.5) x [y - 0.5, y + 0.5). Shapes are clipped to the picture
// and nothing is written outside it; any int coordinate is accepted.
//
// How a colour lands on a pixel: on 4-byte pixels the colour, at its own alpha times the
// shape's coverage, is composited over the pixel with straight (not premultiplied) alpha;
// on 3-byte pixels the colour is mixed into R, G, B by that weight; on 1-byte pixels the
// colour's grey level (luma, 0.299 R + 0.587 G + 0.114 B, rounded) is mixed in.
#pragma once

#include <cstdint>

#include "imaging/image.h"

namespace vel::imaging {

// Fills left <= x < right, top <= y < bottom (clipped) with `colour` (0xAABBGGRR, red in
// the low byte). The pixels are replaced, not blended: 4-byte pixels get R, G, B and A of
// the colour. An empty rectangle changes nothing and succeeds. False for an invalid view
// (or 8-byte pixels).
bool fill_rect(const ImageView& image, int left, int top, int right, int bottom,
               uint32_t colour);

// Fills the ellipse centred on pixel (cx, cy) with radii rx, ry (pixels, each > 0),
// anti-aliased: each pixel is weighted by the share of its area inside the ellipse
// (exact across a row, sampled on 16 sub-rows), times `opacity` (0..1, clamped).
// `colour` has blue in the low byte (0xAARRGGBB), the byte order of the engine's ellipse
// call. False for an invalid view or radii that are not positive and finite.
bool fill_ellipse(const ImageView& image, double cx, double cy, double rx, double ry,
                  uint32_t colour_bgra, double opacity);

// A gradient stop: colour bytes in the order blue, green, red, alpha.
struct GradientStop {
    uint8_t blue = 0, green = 0, red = 0, alpha = 0;
};

// Gradient fills replace every pixel of the picture. Each pixel gets a position p in
// percent along the gradient (clamped to 0..100); before the first stop's position it takes
// the first stop, after the last stop's the last, and between two neighbouring stops the
// linear mix of the two, each channel rounded to nearest. 4-byte pixels receive the stops'
// alpha as well. Stops are taken in the given order; their positions should not decrease
// (a stop placed before its predecessor starts a hard edge). False for an invalid view,
// a count below 1 or non-finite numbers.
//
// Linear: p = 100 x the projection of the pixel onto the line from (x1, y1) to (x2, y2),
// as a share of its length. A line of length 0 fills the picture with the last stop.
bool gradient_linear(const ImageView& image, double x1, double y1, double x2, double y2,
                     const GradientStop* stops, const double* positions, int count);
// Radial: p = 100 x the pixel's distance from (cx, cy) / radius. A radius of 0 (or below)
// fills the picture with the last stop.
bool gradient_radial(const ImageView& image, double radius, double cx, double cy,
                     const GradientStop* stops, const double* positions, int count);

// The grey level that 1-byte pictures receive for a colour.
uint8_t grey_of(int red, int green, int blue);

}  // namespace vel::imaging
