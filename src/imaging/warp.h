// Geometric warps by inverse mapping: a pipeline of transforms, each naming for a
// destination position the position it takes its colour from, and a four-corner
// (perspective) warp.
//
// Positions are in pixels with pixel centres on whole numbers. Every transform that has a
// centre takes it at (w / 2 + cx, h / 2 + cy) for a page of w x h and centre offsets cx, cy;
// radii are in pixels and a radius of 0 or less covers nothing (the transform leaves every
// pixel where it is). Angles are in degrees, positive clockwise on screen (rows run down).
// All bytes of a pixel are sampled alike: warp premultiplied colour for pictures with alpha.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/image.h"
#include "imaging/warp_offset.h"

namespace vel::imaging {

// How a warp samples the source between pixel centres.
enum class WarpSampling : int32_t {
    Nearest = 0,   // the nearest pixel
    Bilinear = 1,  // the four pixels around the position
    Bicubic = 2,   // the sixteen pixels around it (Catmull-Rom), for the best quality
};
// Sampling numbered `mode`: 0 nearest, 2 bicubic, anything else bilinear.
WarpSampling warp_sampling_from_mode(int32_t mode) noexcept;

enum class TransformKind : int32_t {
    Elliptical,  // a: x radius, b: y radius, c, d: centre offsets. Inside the ellipse the
                 // picture bulges as if drawn on a sphere (the middle magnified about 1.6x).
    Lens,        // a: radius, c, d: centre offsets. A magnifying glass: 2x in the middle,
                 // unmagnified at the rim.
    Marble,      // a: scale of the veins (0.5 fine .. 5.5 coarse), b, c: largest shift in
                 // x and y in pixels. Shifts follow smooth turbulence like marbled paper.
    Pinch,       // a: radius, b: amount in percent (-100 bulge .. 100 pinch), c, d: centre
                 // offsets. Pinching draws the surroundings in toward the centre.
    Ripple,      // a: radius, b: wavelength in pixels, c: amplitude in pixels, d, e: centre
                 // offsets. Circular waves that fade out toward the radius.
    Spin,        // a: radius, b: angle, c, d: centre offsets. The middle turns by the angle,
                 // fading smoothly to no turn at the radius.
    SpinWave,    // a: radius, b: angle, c: number of waves, d, e: centre offsets. The turn
                 // swings back and forth c times between the centre and the radius.
    Wave,        // a: amplitude in pixels, b: wavelength in pixels. Each row shifts by a
                 // sine of its y, each column by a sine of its x.
    ZigZag,      // a: amplitude in pixels, b: period in pixels. As Wave with straight
                 // zigzag (triangle) waves.
    Offset,      // a, b: shift right and down in pixels.
    Wow,         // a: strength in pixels. The whole picture bulges out from its centre
                 // (the shift is largest half way to the corners).
    Random,      // a: largest shift in pixels, b: seed. Every pixel takes its colour from
                 // a random position at most a pixels away (frosted glass).
};

struct Transform {
    TransformKind kind = TransformKind::Offset;
    double a = 0, b = 0, c = 0, d = 0, e = 0;
};

// The pipeline: transforms applied in the order added, the destination position going
// through the last one first (so the picture moves by the first, then the second, ...).
class WarpPipeline {
public:
    void clear() noexcept {
        transforms_.clear();
        edge_ = WarpEdge::Background;
    }
    // Adds a transform; non-finite parameters make process() refuse. `edge` is the rule for
    // positions outside the source (the last transform added decides).
    void add(const Transform& t, WarpEdge edge = WarpEdge::Background);
    // Warps src into dst (same size and bytes per pixel, not overlapping). Positions outside
    // the source follow the edge rule, with `background` packed r | g << 8 | b << 16 |
    // a << 24 for the background rule. False, writing nothing, for invalid or overlapping
    // views, an empty pipeline or a non-finite parameter.
    bool process(const ImageView& src, const ImageView& dst, WarpSampling sampling,
                 uint32_t background) const;

private:
    std::vector<Transform> transforms_;
    WarpEdge edge_ = WarpEdge::Background;
};

// Four-corner warp: the quadrilateral of src with corners `from` (x0, y0, .. x3, y3) is
// mapped by the perspective transform onto the quadrilateral `to` of dst. Only the dst
// pixels inside `to` are written (sampled bilinearly, source edges extended); the rest of
// dst is left as it is. False, writing nothing, for invalid or overlapping views, bytes per
// pixel that differ, non-finite corners, or corners that make no quadrilateral (three in a
// line).
bool polygon_warp(const ImageView& src, const ImageView& dst, const double from[8],
                  const double to[8]);

}  // namespace vel::imaging
