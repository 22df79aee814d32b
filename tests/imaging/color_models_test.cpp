// Colour-model conversions: worked values and round trips.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "imaging/color_models.h"

namespace {
using namespace vel::imaging;

// Grey has max equal to min, so the hue comes back as -1 and the saturation output is not written;
// presetting it to 0.25 shows that.
TEST(ColorModels, HsvOfGreyHasNoHueAndKeepsTheSaturationOutput) {
    double h = 5, s = 0.25, v = 0;
    rgb_to_hsv(128 / 255.0, 128 / 255.0, 128 / 255.0, h, s, v);
    EXPECT_EQ(h, -1);
    EXPECT_EQ(s, 0.25);
    EXPECT_DOUBLE_EQ(v, 128 / 255.0);
}

TEST(ColorModels, HsvHuesOfThePrimariesAndBack) {
    // (r, g, b) -> hue in degrees, worked from the hexcone: red 0, yellow 60, green 120,
    // cyan 180, blue 240, magenta 300.
    const struct { double r, g, b, hue; } cases[] = {
        {1, 0, 0, 0}, {1, 1, 0, 60}, {0, 1, 0, 120}, {0, 1, 1, 180}, {0, 0, 1, 240}, {1, 0, 1, 300},
    };
    // Each case has max 1 and min 0, so S = (max - min) / max = 1 and V = max = 1; converting back
    // must restore the triple.
    for (const auto& c : cases) {
        double h = 0, s = 0, v = 0;
        rgb_to_hsv(c.r, c.g, c.b, h, s, v);
        EXPECT_NEAR(h, c.hue, 1e-12);
        EXPECT_EQ(s, 1);
        EXPECT_EQ(v, 1);
        double r = 0, g = 0, b = 0;
        hsv_to_rgb(h, s, v, r, g, b);
        EXPECT_NEAR(r, c.r, 1e-12);
        EXPECT_NEAR(g, c.g, 1e-12);
        EXPECT_NEAR(b, c.b, 1e-12);
    }
}

TEST(ColorModels, HslOfRedAndOfAPaleRed) {
    // Every output starts at 9, so each one must be written by the call.
    double h = 9, s = 9, l = 9;
    rgb_to_hsl(1, 0, 0, h, s, l);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(l, 0.5);
    uint8_t rgb[3];
    hsl_to_rgb(h, s, l, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[2], 0);

    // (255, 128, 128): max 1, min 128/255, L = 383/510 (about 0.751), S = d / (2 - max - min) = 1.
    rgb_to_hsl(1, 128 / 255.0, 128 / 255.0, h, s, l);
    EXPECT_NEAR(l, 383.0 / 510, 1e-12);
    EXPECT_NEAR(s, 1, 1e-12);
    // Back in bytes, the pale red's 128 may land one off.
    hsl_to_rgb(h, s, l, rgb);
    EXPECT_EQ(rgb[0], 255);
    EXPECT_NEAR(rgb[1], 128, 1);
    EXPECT_NEAR(rgb[2], 128, 1);
}

TEST(ColorModels, LabOfTheSrgbPrimaries) {
    // Published CIE L*a*b* (D65) of the sRGB primaries and white.
    const struct { double r, g, b, L, a, bb; } cases[] = {
        {1, 1, 1, 100.0, 0.0, 0.0},
        {1, 0, 0, 53.24, 80.09, 67.20},
        {0, 1, 0, 87.73, -86.18, 83.18},
        {0, 0, 1, 32.30, 79.19, -107.86},
    };
    // The D65 chain rgb_to_xyz then xyz_to_lab is held to the published values, then lab_to_rgb8
    // must give back the starting bytes within one.
    for (const auto& c : cases) {
        double x = 0, y = 0, z = 0, L = 0, a = 0, b = 0;
        rgb_to_xyz(c.r, c.g, c.b, x, y, z);
        xyz_to_lab(x, y, z, L, a, b);
        EXPECT_NEAR(L, c.L, 0.1);
        EXPECT_NEAR(a, c.a, 0.2);
        EXPECT_NEAR(b, c.bb, 0.2);
        uint8_t rgb[3];
        lab_to_rgb8(L, a, b, rgb);
        EXPECT_NEAR(rgb[0], c.r * 255, 1);
        EXPECT_NEAR(rgb[1], c.g * 255, 1);
        EXPECT_NEAR(rgb[2], c.b * 255, 1);
    }
}

TEST(ColorModels, CmykTakesOutTheCommonBlack) {
    double c = 0.5, m = 0.75, y = 1, k = 0;
    // The expected inks fit k = min(0.5, 0.75, 1) = 0.5 and each ink becoming (x - k) / (1 - k): c
    // 0, m 0.25 / 0.5 = 0.5, y 0.5 / 0.5 = 1.
    cmy_to_cmyk(c, m, y, k);
    EXPECT_EQ(k, 0.5);
    EXPECT_EQ(c, 0);
    EXPECT_EQ(m, 0.5);
    EXPECT_EQ(y, 1);
    double c2 = 1, m2 = 1, y2 = 1, k2 = 0;
    // With all inks at 1, k is 1 and 1 - k is zero; the expected inks are all 0.
    cmy_to_cmyk(c2, m2, y2, k2);
    EXPECT_EQ(k2, 1);
    EXPECT_EQ(c2 + m2 + y2, 0);
    // k = 0.5, value 0.5: (1 - 0.75) x 255 = 63.75 -> 63.
    EXPECT_EQ(cmyk_channel_to_byte(0.5, 0.5), 63);
}

}  // namespace
