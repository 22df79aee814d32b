/*
 * Evaluates the cardinal Hermite spline one point at a time. spline_point picks the segment for a
 * global parameter, derives its two end tangents from neighbouring control points and blends each
 * coordinate with the Hermite basis. spline_points samples evenly spaced parameters into a
 * caller's span. spline_3d gathers separate coordinate arrays into Point3 vectors, runs
 * spline_points and scatters the results back.
 */
#include "imaging/spline.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vel::imaging {
namespace {

Point3 operator-(const Point3& a, const Point3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Point3 scaled(const Point3& a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}

// Tangent at control point k: s times the chord between its neighbours, with the missing
// neighbour at either end reflected through the end point.
Point3 tangent(std::span<const Point3> p, double s, size_t k) {
    const size_t last = p.size() - 1;
    // A single point has no chord, so its tangent is zero.
    if (last == 0) return {};
    if (k == 0) return scaled(p[1] - p[0], 2.0 * s);
    if (k == last) return scaled(p[last] - p[last - 1], 2.0 * s);
    return scaled(p[k + 1] - p[k - 1], s);
}

// Example with s = 0.5 and two points at x = 0 and x = 10: both end tangents are 2 × 0.5 × 10 =
// 10. At u = 0.5 the result is 0.5 × 0 + 0.125 × 10 + 0.5 × 10 - 0.125 × 10 = 5.
double hermite(double p0, double m0, double p1, double m1, double u) {
    const double u2 = u * u, u3 = u2 * u;
    const double h00 = 2.0 * u3 - 3.0 * u2 + 1.0;
    const double h10 = u3 - 2.0 * u2 + u;
    const double h01 = -2.0 * u3 + 3.0 * u2;
    const double h11 = u3 - u2;
    return h00 * p0 + h10 * m0 + h01 * p1 + h11 * m1;
}

}  // namespace

Point3 spline_point(std::span<const Point3> control, int tangent_percent, double t) {
    const size_t n = control.size();
    // With one control point the curve is that point for every t. An empty span must not be
    // passed.
    if (n == 1) return control[0];
    const double s = tangent_percent / 100.0;
    const double last = static_cast<double>(n - 1);
    t = std::isnan(t) ? 0.0 : std::clamp(t, 0.0, last);
    // Segment k covers [k, k + 1]; the end parameter belongs to the last segment.
    const size_t k = std::min(static_cast<size_t>(t), n - 2);
    const double u = t - static_cast<double>(k);
    const Point3 &p0 = control[k], &p1 = control[k + 1];
    const Point3 m0 = tangent(control, s, k), m1 = tangent(control, s, k + 1);
    return {hermite(p0.x, m0.x, p1.x, m1.x, u), hermite(p0.y, m0.y, p1.y, m1.y, u),
            hermite(p0.z, m0.z, p1.z, m1.z, u)};
}

bool spline_points(std::span<const Point3> control, int tangent_percent, std::span<Point3> out) {
    if (control.empty() || out.empty()) return false;
    const size_t n = out.size();
    const double last = static_cast<double>(control.size() - 1);
    for (size_t i = 0; i < n; ++i) {
        // i (count - 1) / (n - 1) is exact at both ends: 0 and count - 1.
        const double t = n == 1 ? 0.0 : static_cast<double>(i) * last / static_cast<double>(n - 1);
        out[i] = spline_point(control, tangent_percent, t);
    }
    return true;
}

int spline_3d(int out_count, int control_count, int tangent_percent, const double* cx,
              const double* cy, const double* cz, double* ox, double* oy, double* oz) {
    if (out_count < 1 || control_count < 1) return 0;
    if (!cx || !cy || !cz || !ox || !oy || !oz) return 0;
    try {
        // Each input array must hold control_count values and each output array out_count values.
        // ox, oy and oz are written only after both vectors were allocated.
        std::vector<Point3> control(static_cast<size_t>(control_count));
        for (size_t k = 0; k < control.size(); ++k) control[k] = {cx[k], cy[k], cz[k]};
        std::vector<Point3> out(static_cast<size_t>(out_count));
        spline_points(control, tangent_percent, out);
        for (size_t i = 0; i < out.size(); ++i) {
            ox[i] = out[i].x;
            oy[i] = out[i].y;
            oz[i] = out[i].z;
        }
        return 1;
    } catch (...) {
        return 0;  // no memory for the working arrays
    }
}

}  // namespace vel::imaging
