// The engine's spline service: three control points in, 100 smoothed points out, read
// back one coordinate at a time by the host's stroke loop.
#pragma once

#include <array>
#include <cstdint>

namespace vel::brush {

constexpr int32_t kSplineControlPoints = 3;
constexpr int32_t kSplineOutputPoints = 100;
// Tangent percent passed to the imaging spline: 50 makes it a Catmull-Rom curve.
constexpr int32_t kSplineTangentPercent = 50;

struct SplineState {
    std::array<double, kSplineControlPoints> control_x{};
    std::array<double, kSplineControlPoints> control_y{};
    std::array<double, kSplineControlPoints> control_z{};
    std::array<double, kSplineOutputPoints> x{};
    std::array<double, kSplineOutputPoints> y{};
    std::array<double, kSplineOutputPoints> z{};
    int32_t count = 0;
};

SplineState& spline_state();

// Returns the spline service to its state at load.
void forget_spline();

// Computes the 100 points through (x1, y1), (x2, y2), (x3, y3). Coordinates are signed.
// Returns the imaging routine's result (non-zero on success); the point count becomes 100
// either way.
int32_t calc_spline3(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);

int32_t spline_point_count();
// trunc(x or y) of point `index`; an index at or beyond the count reads the last point, a
// negative one the first; 0 before the first calculation.
int32_t spline_point_x(int32_t index);
int32_t spline_point_y(int32_t index);

}  // namespace vel::brush
