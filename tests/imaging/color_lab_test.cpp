#include "imaging/color_lab.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using vel::imaging::lab_d50_to_srgb8;

// Published D50 Lab values of sRGB colours (the sRGB primaries after Bradford adaptation
// to D50, as colour-management references list them) and the grey of L* = 50.
TEST(ColorLab, KnownColoursGiveTheirSrgbValues) {
    struct Case {
        double L, a, b;
        int r, g, bl;
    };
    const Case cases[] = {
        {54.29, 80.80, 69.89, 255, 0, 0},    // red
        {87.82, -79.29, 80.99, 0, 255, 0},   // green
        {29.57, 68.29, -112.03, 0, 0, 255},  // blue
        {100.0, 0.0, 0.0, 255, 255, 255},    // the white point
        {0.0, 0.0, 0.0, 0, 0, 0},           {50.0, 0.0, 0.0, 119, 119, 119},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.L << " " << c.a << " " << c.b);
        uint8_t rgb[3];
        lab_d50_to_srgb8(c.L, c.a, c.b, rgb);
        EXPECT_NEAR(rgb[0], c.r, 1);
        EXPECT_NEAR(rgb[1], c.g, 1);
        EXPECT_NEAR(rgb[2], c.bl, 1);
    }
}

TEST(ColorLab, NeutralsAreGreyAndOutOfGamutColoursClamp) {
    int previous = -1;
    for (double L = 0.0; L <= 100.0; L += 2.5) {
        uint8_t rgb[3];
        lab_d50_to_srgb8(L, 0.0, 0.0, rgb);
        EXPECT_NEAR(rgb[0], rgb[1], 1) << L;
        EXPECT_NEAR(rgb[2], rgb[1], 1) << L;
        EXPECT_GT(rgb[1], previous) << L;  // lightness rises strictly
        previous = rgb[1];
    }
    uint8_t rgb[3];
    lab_d50_to_srgb8(60.0, 127.0, 127.0, rgb);  // redder than sRGB red: clamped, not wrapped
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);
    lab_d50_to_srgb8(120.0, 0.0, 0.0, rgb);
    EXPECT_EQ(rgb[0], 255);
}

}  // namespace
