/*
 * Checks the control-point spline two ways: the library calls that turn a list of 3D points and a
 * tangent percent into curve points, and the exported calls that build a 100-point curve from
 * three 2D points into the brush's stored spline state and then read it back as 32-bit integers.
 * The library tests need no setup. The export tests share that stored state, so a fixture clears
 * it before each test and resets it after. A calculation must run before any reading, because the
 * getters return 0 until then.
 */
#include "imaging/spline.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "brush/spline.h"
#include "brush/tool_settings.h"
#include "velcore.h"

namespace {

using vel::imaging::Point3;

// Control point k sits at parameter k, so z rising 0, 1, 2 makes the parameter easy to follow in
// the expected values.
const std::vector<Point3> kArch = {{0, 0, 0}, {10, 10, 1}, {20, 0, 2}};

void expect_point(const Point3& got, const Point3& want, double tolerance = 0.0) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// The control points must come out exactly (tolerance 0) whatever the tangent percent, from 0 up
// to 100.
TEST(SplineCurve, PassesThroughEveryControlPoint) {
    for (int percent : {0, 50, 100}) {
        SCOPED_TRACE(percent);
        for (size_t k = 0; k < kArch.size(); ++k)
            expect_point(vel::imaging::spline_point(kArch, percent, double(k)), kArch[k]);
    }
}

// Outputs are spread evenly over the parameter range 0 to 2. With 101 outputs, index 50 has
// parameter 50 x 2 / 100 = 1, which is the middle control point.
TEST(SplineCurve, OutputStartsAndEndsOnTheEndPoints) {
    std::vector<Point3> out(100);
    ASSERT_TRUE(vel::imaging::spline_points(kArch, 50, out));
    expect_point(out.front(), kArch.front());
    expect_point(out.back(), kArch.back());
    // With an odd number of points the middle one sits on the middle control point.
    std::vector<Point3> odd(101);
    ASSERT_TRUE(vel::imaging::spline_points(kArch, 50, odd));
    expect_point(odd[50], kArch[1]);
}

TEST(SplineCurve, CatmullRomMidpoints) {
    // Tangents with 50 %: M0 = P1 - P0 (reflected end), M1 = (P2 - P0) / 2, M2 = P2 - P1.
    // A Hermite segment's midpoint is (Pa + Pb) / 2 + (Ma - Mb) / 8.
    const Point3 m0{10, 10, 1}, m1{10, 0, 1}, m2{10, -10, 1};
    // The midpoints work out to first = (5, 6.25, 0.5) and second = (15, 6.25, 1.5), because the x
    // and z tangents are equal and cancel out.
    const Point3 first{5 + (m0.x - m1.x) / 8, 5 + (m0.y - m1.y) / 8, 0.5 + (m0.z - m1.z) / 8};
    const Point3 second{15 + (m1.x - m2.x) / 8, 5 + (m1.y - m2.y) / 8, 1.5 + (m1.z - m2.z) / 8};
    expect_point(vel::imaging::spline_point(kArch, 50, 0.5), first, 1e-12);
    expect_point(vel::imaging::spline_point(kArch, 50, 1.5), second, 1e-12);
    EXPECT_DOUBLE_EQ(first.y, 6.25);
}

// The points are evenly spaced along a line, so every tangent equals the chord (30, 60). The
// Hermite segment then becomes linear, and 7 outputs at parameter steps of 1/3 move by (10, 20)
// each.
TEST(SplineCurve, EvenlySpacedCollinearPointsGiveAStraightUniformLine) {
    const std::vector<Point3> line = {{0, 0, 0}, {30, 60, 0}, {60, 120, 0}};
    std::vector<Point3> out(7);
    ASSERT_TRUE(vel::imaging::spline_points(line, 50, out));
    for (size_t i = 0; i < out.size(); ++i) expect_point(out[i], {10.0 * i, 20.0 * i, 0}, 1e-9);
}

// Zero tangents still use smooth easing along each chord, so the spacing is not even, but every
// point stays on the line y = x or y = 20 - x.
TEST(SplineCurve, ZeroTangentsKeepToTheChords) {
    std::vector<Point3> out(41);
    ASSERT_TRUE(vel::imaging::spline_points(kArch, 0, out));
    for (const Point3& p : out) EXPECT_NEAR(p.y, p.x <= 10 ? p.x : 20 - p.x, 1e-9) << p.x;
}

// An empty control list or an empty output fails. A single control point succeeds and fills every
// output with that point.
TEST(SplineCurve, DegenerateInput) {
    std::vector<Point3> out(3);
    EXPECT_FALSE(vel::imaging::spline_points({}, 50, out));
    EXPECT_FALSE(vel::imaging::spline_points(kArch, 50, {}));
    const std::vector<Point3> single = {{4, 5, 6}};
    ASSERT_TRUE(vel::imaging::spline_points(single, 50, out));
    for (const Point3& p : out) expect_point(p, single[0]);
    // Parameters outside the curve are clamped onto its ends.
    expect_point(vel::imaging::spline_point(kArch, 50, -3.0), kArch.front());
    expect_point(vel::imaging::spline_point(kArch, 50, 9.0), kArch.back());
    expect_point(vel::imaging::spline_point(kArch, 50, NAN), kArch.front());
}

// The separate-array form returns 1 on success. It returns 0 for zero output or control counts, or
// for any null coordinate array, whether input or output.
TEST(SplineCurve, CoordinateArrayCall) {
    const double cx[] = {0, 10, 20}, cy[] = {0, 10, 0}, cz[] = {0, 1, 2};
    double ox[100], oy[100], oz[100];
    ASSERT_EQ(vel::imaging::spline_3d(100, 3, 50, cx, cy, cz, ox, oy, oz), 1);
    EXPECT_EQ(ox[0], 0.0);
    EXPECT_EQ(ox[99], 20.0);
    EXPECT_EQ(oz[99], 2.0);
    EXPECT_EQ(vel::imaging::spline_3d(0, 3, 50, cx, cy, cz, ox, oy, oz), 0);
    EXPECT_EQ(vel::imaging::spline_3d(100, 0, 50, cx, cy, cz, ox, oy, oz), 0);
    EXPECT_EQ(vel::imaging::spline_3d(100, 3, 50, cx, nullptr, cz, ox, oy, oz), 0);
    EXPECT_EQ(vel::imaging::spline_3d(100, 3, 50, cx, cy, cz, ox, oy, nullptr), 0);
}

// forget_spline clears the stored curve so that each test starts with a count of 0. reset in
// teardown keeps later tests from seeing brush state left behind here.
class SplineExports : public ::testing::Test {
protected:
    void SetUp() override { vel::brush::forget_spline(); }
    void TearDown() override { vel::brush::reset(); }
};

// Before any calculation, every index reads 0, including indices that are out of range or
// negative.
TEST_F(SplineExports, NothingBeforeTheFirstCalculation) {
    EXPECT_EQ(VEL_GetSplinePointCount(), 0);
    for (int32_t index : {0, 99, 150, -1}) {
        EXPECT_EQ(VEL_GetSplinePointX(index), 0);
        EXPECT_EQ(VEL_GetSplinePointY(index), 0);
    }
}

// The point of index i has parameter 2i / 99, so index 49 falls just before the middle control
// point (98/99) and index 50 just after it (100/99).
TEST_F(SplineExports, ThreePointsGiveAHundredThroughThem) {
    ASSERT_EQ(VEL_CalcSpline3(10, 20, 110, 220, 310, 20, 12345), 1);
    ASSERT_EQ(VEL_GetSplinePointCount(), 100);
    EXPECT_EQ(VEL_GetSplinePointX(0), 10);
    EXPECT_EQ(VEL_GetSplinePointY(0), 20);
    EXPECT_EQ(VEL_GetSplinePointX(99), 310);
    EXPECT_EQ(VEL_GetSplinePointY(99), 20);
    // The middle control point lies between points 49 and 50 (parameter 98/99 and 100/99).
    EXPECT_LE(VEL_GetSplinePointX(49), 110);
    EXPECT_GE(VEL_GetSplinePointX(50), 110);
    EXPECT_NEAR(VEL_GetSplinePointY(49), 220, 2);
    EXPECT_NEAR(VEL_GetSplinePointY(50), 220, 2);
    // The curve's points are stored with z = 0.
    for (double z : vel::brush::spline_state().z) EXPECT_EQ(z, 0.0);
}

// Indices are clamped to the range 0..99 before the stored point is read.
TEST_F(SplineExports, IndicesOutsideTheCountReadTheNearestEnd) {
    ASSERT_EQ(VEL_CalcSpline3(0, 0, 50, 80, 100, 0, 0), 1);
    for (int32_t index : {100, 150, INT_MAX}) {
        EXPECT_EQ(VEL_GetSplinePointX(index), VEL_GetSplinePointX(99));
        EXPECT_EQ(VEL_GetSplinePointY(index), VEL_GetSplinePointY(99));
    }
    for (int32_t index : {-1, INT_MIN}) {
        EXPECT_EQ(VEL_GetSplinePointX(index), VEL_GetSplinePointX(0));
        EXPECT_EQ(VEL_GetSplinePointY(index), VEL_GetSplinePointY(0));
    }
}

// Truncation toward zero means -3.7 reads as -3 and not -4, so negative coordinates round up.
TEST_F(SplineExports, SignedCoordinatesAndTruncationTowardZero) {
    ASSERT_EQ(VEL_CalcSpline3(-100, -50, 0, 0, 100, -50, 0), 1);
    EXPECT_EQ(VEL_GetSplinePointX(0), -100);
    EXPECT_EQ(VEL_GetSplinePointY(0), -50);
    EXPECT_EQ(VEL_GetSplinePointX(99), 100);
    // Every reading is the stored double cut toward zero.
    const auto& s = vel::brush::spline_state();
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(VEL_GetSplinePointX(i), static_cast<int32_t>(std::trunc(s.x[i])));
        EXPECT_EQ(VEL_GetSplinePointY(i), static_cast<int32_t>(std::trunc(s.y[i])));
    }
}

// The sharp turn at the middle point makes the second segment overshoot. The stored doubles then
// go beyond the int32 range, and the getters must saturate instead of wrapping.
TEST_F(SplineExports, OvershootAtThe32BitLimitsSaturates) {
    // A long first chord and a short second one: the curve overshoots the last point,
    // beyond what 32 bits hold (x upwards, y downwards).
    ASSERT_EQ(
        VEL_CalcSpline3(INT_MIN, INT_MAX, INT_MAX - 1000, INT_MIN + 1000, INT_MAX, INT_MIN, 0), 1);
    // The end points read back exactly even at the limits, because every int32 value fits exactly
    // in a double.
    EXPECT_EQ(VEL_GetSplinePointX(0), INT_MIN);
    EXPECT_EQ(VEL_GetSplinePointY(0), INT_MAX);
    EXPECT_EQ(VEL_GetSplinePointX(99), INT_MAX);
    EXPECT_EQ(VEL_GetSplinePointY(99), INT_MIN);
    const auto& s = vel::brush::spline_state();
    int over = 0, under = 0;
    for (int i = 0; i < 100; ++i) {
        // s.x holds doubles, so a value above INT_MAX can be stored and compared here before it is
        // converted.
        if (s.x[i] > INT_MAX) {
            ++over;
            EXPECT_EQ(VEL_GetSplinePointX(i), INT_MAX);
        }
        if (s.y[i] < INT_MIN) {
            ++under;
            EXPECT_EQ(VEL_GetSplinePointY(i), INT_MIN);
        }
    }
    // Both counts must be nonzero, so the saturation checks really ran and did not pass with
    // nothing to check.
    EXPECT_GT(over, 0);
    EXPECT_GT(under, 0);
}

}  // namespace
