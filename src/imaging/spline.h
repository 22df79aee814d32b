// Interpolating cubic spline through control points in three dimensions.
//
// The curve is a cardinal (Hermite) spline with uniform parameter: between control
// points P[k] and P[k+1] it runs
//     C(u) = h00(u) P[k] + h10(u) M[k] + h01(u) P[k+1] + h11(u) M[k+1],   0 <= u <= 1,
// with the Hermite basis h00 = 2u^3 - 3u^2 + 1, h10 = u^3 - 2u^2 + u, h01 = -2u^3 + 3u^2,
// h11 = u^3 - u^2, and the tangent at each point
//     M[k] = s (P[k+1] - P[k-1]),   s = tangent percent / 100.
// At the two ends the missing neighbour is the reflection of the inner one
// (P[-1] = 2 P[0] - P[1]), so M[0] = 2 s (P[1] - P[0]). A tangent percent of 50 is the
// classic Catmull-Rom spline; 0 gives straight segments. The curve passes through every
// control point and its first derivative is continuous.
//
// Output point i of n lies at the global parameter t = i (count - 1) / (n - 1): the
// segments share the output points equally, the first output point is exactly P[0] and
// the last exactly P[count - 1].
#pragma once

#include <span>

namespace vel::imaging {

struct Point3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// The curve through `control` at global parameter t (0 .. control.size() - 1; values
// outside are clamped). `control` must not be empty.
Point3 spline_point(std::span<const Point3> control, int tangent_percent, double t);

// Fills `out` with out.size() points of the curve through `control` evenly spread in
// parameter. False (and nothing written) when either span is empty.
bool spline_points(std::span<const Point3> control, int tangent_percent, std::span<Point3> out);

// The same on separate coordinate arrays: `control_count` control points (cx, cy, cz)
// and `out_count` output points (ox, oy, oz). Nonzero on success, 0 for a count below 1
// or a missing array.
int spline_3d(int out_count, int control_count, int tangent_percent, const double* cx,
              const double* cy, const double* cz, double* ox, double* oy, double* oz);

}  // namespace vel::imaging
