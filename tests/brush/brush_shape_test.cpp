/*
 * Tests the round shape that VEL_SetSize and VEL_SetTool write into the shape plane. It is checked
 * against an independent computation over the whole plane, at hand-worked cells, after shape calls
 * whose names give no picture, and with strength above one.
 */
#include "brush/brush_shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "brush_fixture.h"

namespace {

// The round shape, computed independently from its definition: distance to the centre
// pixel floor(S / 2) truncated, linear fall-off over the feather, optional invert.
int reference_round(int size, int x, int y, double strength, int softness, bool invert) {
    const double r = size * 0.5;
    const int c = size / 2;
    // The distance is truncated before the rim test. For size 10 the centre is 5, and pixel (0,
    // 5), at distance 5 = r, stays inside.
    const int d = static_cast<int>(std::sqrt(double((x - c) * (x - c) + (y - c) * (y - c))));
    if (d > r) return 0;
    const double f = r * softness / 255.0, inner = r - f;
    double m = 65535.0;
    // The feather is the outer f of the radius. Size 20 with softness 255 gives r = f = 10 and
    // inner 0, so d = 4 gives 65535 x 6 / 10 = 39321.
    if (softness > 0 && d > inner) m = std::clamp(65535.0 * (f - (d - inner)) / f, 0.0, 65535.0);
    // Inversion applies only inside the disc. With softness 0 every inside value is 65535 and
    // becomes 0.
    if (invert) m = std::fabs(std::trunc(m - 65535.0));
    // Strength 0.5 on 65535 gives 32767.5, truncated to 32767.
    return static_cast<int>(std::trunc(m * strength));
}

}  // namespace

TEST_F(BrushTest, RoundShapeCases) {
    struct Case {
        int size;
        float strength;
        int softness;
        int invert;
    };
    const Case cases[] = {{1, 1.0f, 0, 0},    {1, 0.7f, 0, 0},    {10, 1.0f, 0, 0},
                          {11, 1.0f, 128, 0}, {20, 1.0f, 255, 0}, {20, 0.5f, 60, 0},
                          {16, 1.0f, 200, 1}, {9, 0.0f, 0, 0}};
    for (const Case& c : cases) {
        VEL_SetSize(c.size);
        VEL_SetTool(c.strength, 0, 0, 0, c.softness, 0, 0, 0, 0, 0, 0, c.invert, 0, "", "", 0);
        for (int y = 0; y < kB; ++y)
            for (int x = 0; x < kB; ++x) {
                // Cells outside the size-by-size square must stay zero across the whole plane.
                const int expected =
                    (x < c.size && y < c.size)
                        ? reference_round(c.size, x, y, c.strength, c.softness, c.invert != 0)
                        : 0;
                ASSERT_EQ(*shape_at(x, y), expected)
                    << "size " << c.size << " soft " << c.softness << " at " << x << "," << y;
            }
    }
}

TEST_F(BrushTest, RoundShapeWorkedValues) {
    VEL_SetSize(1);
    VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    EXPECT_EQ(*shape_at(0, 0), 65535);
    VEL_SetTool(0.5f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    EXPECT_EQ(*shape_at(0, 0), 32767);
    // Even size: the centre is pixel S/2, so the left edge lies on the rim (distance
    // S/2 = R) and is painted, while the right neighbour of the last column is not.
    VEL_SetSize(10);
    VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    EXPECT_EQ(*shape_at(0, 5), 65535);
    EXPECT_EQ(*shape_at(9, 5), 65535);
    EXPECT_EQ(*shape_at(0, 0), 0);
    // Softness 255: linear from the centre (65535) to the rim.
    VEL_SetTool(1.0f, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    EXPECT_EQ(*shape_at(5, 5), 65535);
    EXPECT_EQ(*shape_at(0, 5), 0);
    // Distance 2 from centre 5, with r = f = 5, gives 65535 x (5 - 2) / 5.
    EXPECT_EQ(*shape_at(7, 5), static_cast<int>(65535.0 * 3 / 5));
    // Invert with softness 0 empties the shape.
    VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, "", "", 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) ASSERT_EQ(*shape_at(x, y), 0);
}

TEST_F(BrushTest, ShapeFilesThatGiveNoPictureFallBackToRound) {
    VEL_SetSize(12);
    VEL_SetTool(1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    std::vector<uint16_t> round(vel::brush::planes().shape.data(),
                                vel::brush::planes().shape.data() + kB * kB);
    for (const char* name : {"x", "/no/such/file.png", ""}) {
        VEL_SetBrushShape(name, 0);
        EXPECT_TRUE(std::equal(round.begin(), round.end(), vel::brush::planes().shape.data()))
            << name;
        // With second argument 0 or 30, both shape calls leave the round shape for each of these
        // names.
        VEL_SetBrushShape_ORIGINAL(name, 30);
        EXPECT_TRUE(std::equal(round.begin(), round.end(), vel::brush::planes().shape.data()))
            << name;
    }
    // A null name also keeps the round shape, so size 12 has full coverage at its centre cell.
    VEL_SetBrushShape(nullptr, 0);
    EXPECT_EQ(*shape_at(6, 6), 65535);
}

TEST_F(BrushTest, StrengthAboveOneSaturates) {
    VEL_SetSize(5);
    VEL_SetTool(3.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "", "", 0);
    // 3 x 65535 does not fit in 16 bits, yet the cell reads full coverage.
    EXPECT_EQ(*shape_at(2, 2), 65535);
}
