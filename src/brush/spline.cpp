#include "brush/spline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "imaging/spline.h"

namespace vel::brush {
namespace {

constinit SplineState g_spline;

// trunc(v) as a 32-bit integer, saturated: an overshooting curve near the ends of the
// 32-bit range must not make the conversion undefined.
int32_t truncate_saturated(double v) {
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    if (t <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (t >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(t);
}

// The stored coordinate of point `index` clamped into the computed points; 0 before any.
int32_t read_point(const std::array<double, kSplineOutputPoints>& values, int32_t index) {
    const int32_t count = std::min(g_spline.count, kSplineOutputPoints);
    if (count <= 0) return 0;
    const int32_t i = std::clamp(index, 0, count - 1);
    return truncate_saturated(values[static_cast<size_t>(i)]);
}

}  // namespace

SplineState& spline_state() {
    return g_spline;
}

void forget_spline() {
    g_spline = SplineState{};
}

int32_t calc_spline3(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
    SplineState& s = g_spline;
    s.control_x = {double(x1), double(x2), double(x3)};
    s.control_y = {double(y1), double(y2), double(y3)};
    s.control_z = {0.0, 0.0, 0.0};
    const int result = imaging::spline_3d(
        kSplineOutputPoints, kSplineControlPoints, kSplineTangentPercent, s.control_x.data(),
        s.control_y.data(), s.control_z.data(), s.x.data(), s.y.data(), s.z.data());
    s.count = kSplineOutputPoints;
    return result;
}

int32_t spline_point_count() {
    return g_spline.count;
}
int32_t spline_point_x(int32_t index) {
    return read_point(g_spline.x, index);
}
int32_t spline_point_y(int32_t index) {
    return read_point(g_spline.y, index);
}

}  // namespace vel::brush
